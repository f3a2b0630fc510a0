// A UI host for tests that acts as a user would. Each dialog the code under
// test runs takes the next script in line; the script clicks, types, selects,
// leaves a field, presses Enter or Escape or closes the dialog, and looks at
// the controls. Message boxes are recorded and answered with OK. A dialog
// nobody expected, or one a script leaves open, fails the test and answers
// -1, as a dialog that cannot be shown does.
#pragma once

#include <afxwin.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// A running dialog as the scripted user sees it: the controls of its
// template, in memory.
class ScriptedDialog : public CDialogControls {
 public:
  explicit ScriptedDialog(CDialog& dialog);

  CDialog& Dialog() { return m_dialog; }

  // The user's gestures. Each first moves the focus to the control, which
  // makes an edit that had the focus send EN_KILLFOCUS. A disabled control
  // takes no gesture (the answer is false).
  // A click toggles a check box or checks a radio button (clearing the
  // others of its group), then sends BN_CLICKED.
  bool Click(int id);
  // Replaces the edit's text at once (a paste): one EN_CHANGE.
  bool Type(int id, const std::wstring& text);
  // Types the characters one by one at the end of the text: one EN_CHANGE each.
  bool TypeKeys(int id, const std::wstring& keys);
  bool Select(int id, int index);
  // The focused edit loses the focus (the user clicks outside the controls).
  void Leave();
  // The keyboard: Enter presses the default button (IDOK without one);
  // Escape and the close box send IDCANCEL. The focus stays where it is.
  void PressEnter();
  void PressEscape();
  void CloseBox();

  // What the controls show.
  bool IsChecked(int id) const { return GetCheck(id) != 0; }
  std::wstring Text(int id) const { return GetText(id).GetString(); }
  std::vector<std::wstring> Lines(int id) const;

  bool HasControl(int id) const override;
  int GetCheck(int id) const override;
  void SetCheck(int id, int state) override;
  bool IsEnabled(int id) const override;
  void Enable(int id, bool enable) override;
  CString GetText(int id) const override;
  void SetText(int id, LPCWSTR text) override;
  void ResetContent(int id) override;
  int AddString(int id, LPCWSTR text) override;
  int GetCount(int id) const override;
  int GetCurSel(int id) const override;
  int SetCurSel(int id, int index) override;
  int GetFocusID() const override { return m_focus; }

 private:
  struct Control {
    const CDialogItemTemplate* item = nullptr;
    int check = 0;
    bool enabled = true;
    std::wstring text;
    std::vector<std::wstring> lines;
    int selection = -1;
  };
  Control& At(int id);
  const Control& At(int id) const;
  // Whether the user can act on the control now.
  bool Reachable(int id);
  void MoveFocus(int id);
  void Notify(int id, UINT code) { m_dialog.OnCommand(static_cast<UINT>(id), code); }

  CDialog& m_dialog;
  std::vector<Control> m_controls;  // in template order
  Control m_missing;                // what a gesture on a control the dialog lacks reaches
  int m_focus = IDC_STATIC;
};

class ScriptedUiHost : public CUiHost {
 public:
  using Script = std::function<void(ScriptedDialog&)>;

  // Installed as the UI host of the module state in force while it lives.
  ScriptedUiHost();
  ~ScriptedUiHost() override;
  ScriptedUiHost(const ScriptedUiHost&) = delete;
  ScriptedUiHost& operator=(const ScriptedUiHost&) = delete;

  INT_PTR RunModal(CDialog& dialog) override;
  int MessageBox(LPCWSTR text, UINT type) override;

  std::deque<Script> scripts;
  std::vector<UINT> templates;        // the dialogs run, in order
  std::vector<std::wstring> messages;  // the message boxes shown, in order
};
