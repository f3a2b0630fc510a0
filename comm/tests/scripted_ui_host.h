// A UI host that answers the plug-in's dialogs from a script, for tests that
// link a plug-in's frame into the test program.
#pragma once

#include <afxwin.h>
#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "comm/multi_kv_monitor_sel_dlg.h"

class ScriptedUiHost : public CUiHost {
 public:
  struct Answer {
    int button;  // IDOK or IDCANCEL
    int index;   // the line selected
  };

  ScriptedUiHost() { AfxSetUiHost(this); }
  ~ScriptedUiHost() override { AfxSetUiHost(nullptr); }

  INT_PTR RunModal(CDialog& dialog) override {
    templates.push_back(dialog.GetTemplateID());
    auto* selection = dynamic_cast<CMultiKVMonitorSelDlg*>(&dialog);
    if (!selection) {
      dialog.OnInitDialog();
      dialog.OnCancel();
      return dialog.GetEndResult();
    }
    if (answers.empty()) {
      ADD_FAILURE() << "a selection dialog nobody expected";
      return -1;
    }
    selections.emplace_back(selection->m_nGraphicsType, selection->m_nIntelSdk);
    selection->OnInitDialog();
    const Answer answer = answers.front();
    answers.pop_front();
    selection->m_nSelectedIndex = answer.index;
    if (answer.button == IDOK) selection->OnOK();
    else selection->OnCancel();
    return selection->GetEndResult();
  }

  std::deque<Answer> answers;
  std::vector<UINT> templates;
  std::vector<std::pair<int, int>> selections;  // graphics type and Intel SDK of each selection dialog
};
