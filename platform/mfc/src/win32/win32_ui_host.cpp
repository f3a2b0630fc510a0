// The default UI host on Windows: each dialog a real modal dialog, built in
// memory from its template and run by DialogBoxIndirectParamW; message boxes
// through MessageBoxW, owned by the dialog that is running.
#include <string>
#include <vector>

#include "afxwin.h"

namespace {

// A DLGTEMPLATE followed by its DLGITEMTEMPLATEs, as the dialog manager
// reads them: WORD-aligned texts, each item DWORD-aligned.
class CTemplateBuffer {
 public:
  // The writes follow the DLGTEMPLATE layout in order: style, extended style, item count, position
  // and size, menu, class, caption, then the point size and typeface, and last the items.
  explicit CTemplateBuffer(const CDialogTemplate& dialogTemplate) {
    // DS_SETFONT is what makes the dialog manager read the point size and typeface written after
    // the caption; without it those words would be misread as the first item.
    Dword(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    Dword(0);
    // The item count must equal the number of Item calls made in the loop below, so it is taken
    // from the same vector.
    Word(static_cast<WORD>(dialogTemplate.items.size()));
    // x and y are 0, and the size is the template's cx and cy, each cut to 16 bits by the cast.
    Words({0, 0, static_cast<WORD>(dialogTemplate.cx), static_cast<WORD>(dialogTemplate.cy)});
    Words({0, 0});  // no menu, the dialog class
    Text(dialogTemplate.caption);
    Word(dialogTemplate.pointSize);
    Text(dialogTemplate.fontName);
    for (const auto& item : dialogTemplate.items) Item(item);
  }
  // Item alignment is counted from the start of m_words, which relies on the vector's storage
  // starting DWORD-aligned, as the default operator new allocation does. The pointer is valid only
  // while this buffer lives unchanged.
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

 private:
  void Word(WORD value) { m_words.push_back(value); }
  void Words(std::initializer_list<WORD> values) { m_words.insert(m_words.end(), values); }
  // Low word first, so the two WORDs lie in memory as the little-endian DWORD.
  void Dword(DWORD value) { Words({LOWORD(value), HIWORD(value)}); }
  // A null text writes only the terminating zero, the same as an empty string.
  void Text(LPCWSTR text) {
    for (; text && *text; ++text) Word(static_cast<WORD>(*text));
    Word(0);
  }
  void Item(const CDialogItemTemplate& item) {
    // An odd WORD count means the offset is not a multiple of four bytes. For example, 23 words
    // (46 bytes) get one padding word, so the item starts at byte 48.
    if (m_words.size() % 2) Word(0);
    Dword(WS_CHILD | WS_VISIBLE | StyleOf(item));
    Dword(0);
    // The id field of DLGITEMTEMPLATE is one WORD, so ids outside 16 bits are truncated.
    Words({static_cast<WORD>(item.x), static_cast<WORD>(item.y), static_cast<WORD>(item.cx),
           static_cast<WORD>(item.cy), static_cast<WORD>(item.id)});
    // 0xFFFF marks the next WORD as the ordinal of a predefined window class instead of a class
    // name string.
    Words({0xFFFF, ClassOf(item.kind)});
    Text(item.text);
    Word(0);  // no creation data
  }
  // Both combo kinds share one class, and the styles in StyleOf tell them apart. Check boxes,
  // radio buttons and group boxes fall to the default.
  static WORD ClassOf(DlgItemKind kind) {
    switch (kind) {
      case DlgItemKind::Edit: return 0x0081;
      case DlgItemKind::Static: return 0x0082;
      case DlgItemKind::DropDownList:
      case DlgItemKind::DropDown: return 0x0085;
      default: return 0x0080;  // the button class
    }
  }
  // Every control but the later radio buttons of a group starts a group, so
  // an automatic radio button clears only its own group's buttons.
  static DWORD StyleOf(const CDialogItemTemplate& item) {
    // Group boxes and statics get WS_GROUP without WS_TABSTOP, so Tab never stops on them.
    const DWORD group = WS_GROUP | WS_TABSTOP;
    const DWORD comboExtras =
        ((item.flags & DIF_SORT) ? CBS_SORT : 0) | ((item.flags & DIF_VSCROLL) ? WS_VSCROLL : 0);
    switch (item.kind) {
      case DlgItemKind::GroupBox: return BS_GROUPBOX | WS_GROUP;
      case DlgItemKind::Static: return SS_LEFT | WS_GROUP;
      case DlgItemKind::PushButton: return BS_PUSHBUTTON | group;
      case DlgItemKind::DefPushButton: return BS_DEFPUSHBUTTON | group;
      case DlgItemKind::CheckBox: return BS_AUTOCHECKBOX | group | ((item.flags & DIF_MULTILINE) ? BS_MULTILINE : 0);
      // Only a radio button flagged DIF_GROUP starts a group and is a tab stop. In the tests'
      // template, 11 starts a group that 12 joins, and 13 starts its own.
      case DlgItemKind::RadioButton: return BS_AUTORADIOBUTTON | ((item.flags & DIF_GROUP) ? group : 0);
      case DlgItemKind::Edit: return ES_AUTOHSCROLL | WS_BORDER | group;
      case DlgItemKind::DropDownList: return CBS_DROPDOWNLIST | group | comboExtras;
      case DlgItemKind::DropDown: return CBS_DROPDOWN | CBS_AUTOHSCROLL | group | comboExtras;
    }
    // A kind not listed gets only WS_CHILD | WS_VISIBLE from Item.
    return 0;
  }

  std::vector<WORD> m_words;
};

class CWin32Controls : public CDialogControls {
 public:
  explicit CWin32Controls(HWND dialog) : m_hDialog(dialog) {}

  // IDC_STATIC is never reported as a control, even when a static item carries it, as the tests'
  // label does.
  bool HasControl(int id) const override { return id != IDC_STATIC && Item(id); }
  int GetCheck(int id) const override { return static_cast<int>(::IsDlgButtonChecked(m_hDialog, id)); }
  void SetCheck(int id, int state) override { ::CheckDlgButton(m_hDialog, id, static_cast<UINT>(state)); }
  bool IsEnabled(int id) const override { return ::IsWindowEnabled(Item(id)) != FALSE; }
  void Enable(int id, bool enable) override { ::EnableWindow(Item(id), enable); }
  CString GetText(int id) const override {
    // One extra character holds the terminator. GetWindowTextLengthW may overstate the length, so
    // the CString takes the count GetDlgItemTextW actually copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(Item(id))) + 1, L'\0');
    const UINT length = ::GetDlgItemTextW(m_hDialog, id, text.data(), static_cast<int>(text.size()));
    return CString(text.c_str(), static_cast<int>(length));
  }
  void SetText(int id, LPCWSTR text) override { ::SetDlgItemTextW(m_hDialog, id, text); }
  void ResetContent(int id) override { Send(id, CB_RESETCONTENT, 0, 0); }
  // The result is the index where the combo put the string, which is its sorted place under
  // CBS_SORT.
  int AddString(int id, LPCWSTR text) override { return Send(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
  int GetCount(int id) const override { return Send(id, CB_GETCOUNT, 0, 0); }
  int GetCurSel(int id) const override { return Send(id, CB_GETCURSEL, 0, 0); }
  int SetCurSel(int id, int index) override { return Send(id, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
  // The focus may be on a part of a control (the edit of a drop-down combo).
  int GetFocusID() const override {
    // Walks up from the focused window to the child whose parent is the dialog. For example, the
    // edit inside a drop-down combo yields the combo's id. If the focus lies outside the dialog,
    // the walk reaches null and IDC_STATIC is returned.
    for (HWND focus = ::GetFocus(); focus; focus = ::GetParent(focus))
      if (::GetParent(focus) == m_hDialog) return ::GetDlgCtrlID(focus);
    return IDC_STATIC;
  }

 private:
  HWND Item(int id) const { return ::GetDlgItem(m_hDialog, id); }
  int Send(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    return static_cast<int>(::SendDlgItemMessageW(m_hDialog, id, message, wParam, lParam));
  }

  HWND m_hDialog;
};

class CWin32UiHost : public CUiHost {
 public:
  static CWin32UiHost& Self();

  // The buffer lives on the stack for the whole nested loop of DialogBoxIndirectParamW. That
  // call's return value is ignored; the result comes from the dialog's own end state.
  INT_PTR RunModal(CDialog& dialog) override {
    const CTemplateBuffer buffer(dialog.GetTemplate());
    CWnd* parent = dialog.GetParent();
    ::DialogBoxIndirectParamW(AfxGetResourceHandle(), buffer.Get(), parent ? parent->GetSafeHwnd() : nullptr,
                              &DialogProc, reinterpret_cast<LPARAM>(&dialog));
    // The CRun that owned these controls was deleted at WM_NCDESTROY, so the dialog must not keep
    // pointing at them.
    dialog.AttachControls(nullptr);
    dialog.m_hWnd = nullptr;
    // -1 covers a run in which the dialog never ended itself, for example when the box could not
    // be created.
    return dialog.IsEnded() ? dialog.GetEndResult() : -1;
  }

  int MessageBox(LPCWSTR text, UINT type) override {
    // Owning the box by the innermost running dialog makes it modal to that dialog; with none
    // running it has no owner.
    return ::MessageBoxW(m_running.empty() ? nullptr : m_running.back(), text, Caption().c_str(), type);
  }

 private:
  // Per-window state created at WM_INITDIALOG, kept in DWLP_USER and deleted at WM_NCDESTROY.
  struct CRun {
    CDialog* dialog;
    CWin32Controls controls;
  };

  // The application's name, else the module's file name without extension.
  static std::wstring Caption() {
    if (const CWinApp* app = AfxGetApp(); app && app->m_pszAppName) return app->m_pszAppName;
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(AfxGetInstanceHandle(), path, MAX_PATH);
    std::wstring name(path);
    // Without a separator, find_last_of gives npos, and npos + 1 is 0, so the whole path stays.
    // Likewise, a name without a dot is kept whole below.
    name = name.substr(name.find_last_of(L"\\/") + 1);
    return name.substr(0, name.find_last_of(L'.'));
  }

  // Messages sent before WM_INITDIALOG find DWLP_USER still 0 and get default processing (FALSE).
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      auto* run = new CRun{reinterpret_cast<CDialog*>(lParam), CWin32Controls(hwnd)};
      ::SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(run));
      // Pushed before OnInitDialog, so a message box raised there is already owned by this dialog.
      Self().m_running.push_back(hwnd);
      CDialog& dialog = *run->dialog;
      dialog.m_hWnd = hwnd;
      dialog.AttachControls(&run->controls);
      // Template lines go into their controls before OnInitDialog, so data exchange there sees the
      // filled lists.
      for (const auto& item : dialog.GetTemplate().items)
        for (LPCWSTR line : item.lines) run->controls.AddString(item.id, line);
      // The WM_INITDIALOG result says whether the system should set the default focus.
      const BOOL setFocus = dialog.OnInitDialog();
      // A dialog that ends in OnInitDialog closes at once.
      EndIfDone(hwnd, dialog);
      return setFocus;
    }
    auto* run = reinterpret_cast<CRun*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!run) return FALSE;
    if (message == WM_COMMAND) {
      run->dialog->OnCommand(LOWORD(wParam), HIWORD(wParam));
      EndIfDone(hwnd, *run->dialog);
      return TRUE;
    }
    // DWLP_USER is cleared before the delete, so no later lookup returns the freed CRun.
    if (message == WM_NCDESTROY) {
      ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
      std::erase(Self().m_running, hwnd);
      delete run;
    }
    return FALSE;
  }

  // EndDialog only marks the dialog to end; the loop exits after this handler returns.
  static void EndIfDone(HWND hwnd, const CDialog& dialog) {
    if (dialog.IsEnded()) ::EndDialog(hwnd, dialog.GetEndResult());
  }

  std::vector<HWND> m_running;  // the dialogs shown, innermost last
};

// A function-local static, created on first use and shared by every run.
CWin32UiHost& CWin32UiHost::Self() {
  static CWin32UiHost host;
  return host;
}

}  // namespace

CUiHost& AfxGetDefaultUiHost() { return CWin32UiHost::Self(); }
