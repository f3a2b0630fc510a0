// A dialog template described in code. Our modules carry no dialog
// resources, so each dialog names its template, and a UI host builds the
// window (a real one, or a scripted stand-in) from it. Every template is a
// modal frame with a caption and a system menu; positions and sizes are in
// dialog units.
#pragma once

#include <windows.h>

#include <span>

enum class DlgItemKind { GroupBox, Static, PushButton, DefPushButton, CheckBox, RadioButton, Edit, DropDownList, DropDown };

enum DlgItemFlags : UINT {
  DIF_NONE = 0,
  DIF_GROUP = 0x1,      // a radio button that starts a group
  DIF_MULTILINE = 0x2,  // a check box whose text wraps
  DIF_SORT = 0x4,       // a combo box that sorts its lines
  DIF_VSCROLL = 0x8,    // a combo box list with a vertical scroll bar
};

// The identifier of a control that has none.
constexpr int IDC_STATIC = -1;

struct CDialogItemTemplate {
  int id;
  DlgItemKind kind;
  LPCWSTR text;
  short x, y, cx, cy;
  UINT flags = DIF_NONE;
  std::span<const LPCWSTR> lines = {};  // a combo box's initial lines
};

struct CDialogTemplate {
  UINT id;
  LPCWSTR caption;
  short cx, cy;
  LPCWSTR fontName;
  WORD pointSize;
  std::span<const CDialogItemTemplate> items;

  const CDialogItemTemplate* Find(int itemId) const {
    for (const auto& item : items)
      if (item.id == itemId && itemId != IDC_STATIC) return &item;
    return nullptr;
  }
};
