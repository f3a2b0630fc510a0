// What a user does with the selection dialog in a test: looks at it, picks a
// line and closes it with a button.
#pragma once

#include <scripted_ui_host.h>

#include <utility>
#include <vector>

#include "comm/multi_kv_monitor_sel_dlg.h"

struct SelectionDialogSeen {
  int graphicsType;
  int intelSdk;
  std::vector<std::wstring> lines;
  int selected;  // the line selected when the dialog opened
};

inline ScriptedUiHost::Script PickLine(int line, int button, std::vector<SelectionDialogSeen>& seen) {
  return [line, button, &seen](ScriptedDialog& user) {
    const auto& dialog = dynamic_cast<const CMultiKVMonitorSelDlg&>(user.Dialog());
    const int list = CMultiKVMonitorSelDlg::IDC_DEVICE_LIST;
    seen.push_back({dialog.m_nGraphicsType, dialog.m_nIntelSdk, user.Lines(list), user.GetCurSel(list)});
    if (line != user.GetCurSel(list)) user.Select(list, line);
    user.Click(button);
  };
}
