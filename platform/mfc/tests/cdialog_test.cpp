// Dialogs through the UI host: the modal run, the message map, the data
// exchange and its lockout, and the scripted user's gestures.
#include <afxwin.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <scripted_ui_host.h>

#include <string>
#include <vector>

namespace {

constexpr LPCWSTR kColours[] = {L"red", L"blue", L"green"};
// Listed unsorted on purpose: combo 31 has DIF_SORT and must show apple, pear.
constexpr LPCWSTR kSorted[] = {L"pear", L"apple"};

// Radios 11 and 12 share a group and 13 stands alone. The default button IDOK is what PressEnter
// presses. The label's IDC_STATIC cannot be addressed as a control.
constexpr CDialogItemTemplate kItems[] = {
    {IDOK, DlgItemKind::DefPushButton, L"OK", 0, 0, 50, 14},
    {IDCANCEL, DlgItemKind::PushButton, L"Cancel", 60, 0, 50, 14},
    {10, DlgItemKind::CheckBox, L"Check", 0, 20, 50, 10},
    {11, DlgItemKind::RadioButton, L"One", 0, 30, 50, 10, DIF_GROUP},
    {12, DlgItemKind::RadioButton, L"Two", 0, 40, 50, 10},
    {13, DlgItemKind::RadioButton, L"Other group", 0, 50, 50, 10, DIF_GROUP},
    {20, DlgItemKind::Edit, L"", 0, 60, 50, 14},
    {21, DlgItemKind::Edit, L"", 0, 80, 50, 14},
    {30, DlgItemKind::DropDownList, L"", 0, 100, 50, 30, DIF_NONE, kColours},
    {31, DlgItemKind::DropDown, L"", 0, 120, 50, 30, DIF_SORT, kSorted},
    {IDC_STATIC, DlgItemKind::Static, L"label", 0, 140, 50, 8},
};
// 77 is the id the host records in `templates` and prints in its failure messages.
constexpr CDialogTemplate kTemplate{77, L"Test", 200, 160, L"MS Shell Dlg", 8, kItems};

class CTestDialog : public CDialog {
 public:
  CTestDialog() : CDialog(kTemplate) {}
  // Opening writes the members into the controls, and OK reads them back and can refuse bad text.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Check(pDX, 10, m_check);
    DDX_Text(pDX, 20, m_number);
    DDX_Text(pDX, 21, m_byte);
    DDX_Control(pDX, 30, m_combo);
  }
  // These start values appear on opening as a checked box, "-5" and "7".
  int m_check = 1;
  int m_number = -5;
  BYTE m_byte = 7;
  CComboBox m_combo;
  std::vector<std::string> events;

  DECLARE_MESSAGE_MAP()

 private:
  // Reads the state after the click has toggled it, so the first click on the initially checked
  // box logs "check 0".
  void OnCheck() { events.push_back("check " + std::to_string(IsDlgButtonChecked(10))); }
  void OnEditChange(UINT id) { events.push_back("change " + std::to_string(id)); }
  void OnLeave() { events.push_back("leave 20"); }
  void OnSelect() { events.push_back("select " + std::to_string(m_combo.GetCurSel())); }
};

// Only edit 20's loss of focus is mapped, so leaving edit 21 logs nothing. One range entry covers
// EN_CHANGE for both edits.
BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
ON_BN_CLICKED(10, OnCheck)
ON_EN_KILLFOCUS(20, OnLeave)
ON_CONTROL_RANGE(EN_CHANGE, 20, 21, OnEditChange)
ON_CBN_SELCHANGE(30, OnSelect)
END_MESSAGE_MAP()

class Dialog : public ::testing::Test {
 protected:
  // Replaces the whole queue with one script, so each run uses a fresh queue.
  INT_PTR Run(ScriptedUiHost::Script script) {
    host_.scripts = {std::move(script)};
    return dialog_.DoModal();
  }
  // host_ is declared first, so it is installed before dialog_ exists and removed after dialog_ is
  // destroyed.
  ScriptedUiHost host_;
  CTestDialog dialog_;
};

TEST_F(Dialog, OpensWithTheMembersInTheControlsWithoutNotifications) {
  EXPECT_EQ(Run([](ScriptedDialog& user) {
              EXPECT_TRUE(user.IsChecked(10));
              EXPECT_EQ(user.Text(20), L"-5");
              EXPECT_EQ(user.Text(21), L"7");
              EXPECT_EQ(user.Lines(30), (std::vector<std::wstring>{L"red", L"blue", L"green"}));
              EXPECT_EQ(user.Lines(31), (std::vector<std::wstring>{L"apple", L"pear"}));
              EXPECT_EQ(user.GetCurSel(30), -1);
              user.PressEscape();
            }),
            IDCANCEL);
  // Opening sets the edits' texts, which the scripted host would notify, yet no event may reach
  // the handlers.
  EXPECT_TRUE(dialog_.events.empty());
  EXPECT_EQ(host_.templates, std::vector<UINT>{77});
}

// The trace: the click logs "check 0"; typing in 20 logs "change 20"; TypeKeys moves the focus off
// 20 ("leave 20") and then logs two changes for 21; selecting index 2 logs "select 2"; typing in
// 20 again, leaving, and the code's SetDlgItemText give the rest.
TEST_F(Dialog, GesturesSendTheNotificationsWindowsSends) {
  Run([](ScriptedDialog& user) {
    user.Click(10);
    user.Type(20, L"12");
    user.TypeKeys(21, L"34");  // leaving edit 20 first
    user.Select(30, 2);        // leaving edit 21 sends nothing it listens to
    user.Type(20, L"3");
    user.Leave();
    user.Dialog().SetDlgItemText(21, L"set");  // a text set by code notifies too
    user.Click(IDCANCEL);
  });
  EXPECT_EQ(dialog_.events, (std::vector<std::string>{"check 0", "change 20", "leave 20", "change 21", "change 21",
                                                      "select 2", "change 20", "leave 20", "change 21"}));
}

// 13 is checked first. Clicking 11 clears 11 and 12 and checks 11; clicking 12 clears them again
// and checks 12. 13 is never touched.
TEST_F(Dialog, RadioButtonsClearTheirOwnGroupOnly) {
  Run([](ScriptedDialog& user) {
    user.Click(13);
    user.Click(11);
    user.Click(12);
    EXPECT_FALSE(user.IsChecked(11));
    EXPECT_TRUE(user.IsChecked(12));
    EXPECT_TRUE(user.IsChecked(13));
    user.PressEscape();
  });
}

TEST_F(Dialog, ADisabledControlTakesNoGesture) {
  Run([](ScriptedDialog& user) {
    user.Dialog().GetDlgItem(10)->EnableWindow(FALSE);
    EXPECT_FALSE(user.Click(10));
    EXPECT_TRUE(user.IsChecked(10));
    EXPECT_FALSE(user.Dialog().GetDlgItem(10)->IsWindowEnabled());
    user.CloseBox();
  });
  EXPECT_TRUE(dialog_.events.empty());
}

// Surrounding spaces are accepted (" 42 " gives 42), and 255 still fits a BYTE. The click turns
// the check off, so m_check reads back 0.
TEST_F(Dialog, EnterPressesTheDefaultButtonWhichExchangesAndCloses) {
  EXPECT_EQ(Run([](ScriptedDialog& user) {
              user.Type(20, L" 42 ");
              user.Type(21, L"255");
              user.Click(10);
              user.PressEnter();
            }),
            IDOK);
  EXPECT_EQ(dialog_.m_number, 42);
  EXPECT_EQ(dialog_.m_byte, 255);
  EXPECT_EQ(dialog_.m_check, 0);
  EXPECT_TRUE(host_.messages.empty());
}

// A number that only partly parses, or is out of the member's range, is
// refused as a whole: a message, the dialog stays open, the member keeps its
// value.
TEST_F(Dialog, NumbersAreReadWholeOrRefused) {
  struct Case {
    int id;
    const wchar_t* text;
  };
  // Each case fails in its own way: empty text, a trailing letter, an inner space, beyond int, 256
  // and -1 outside BYTE, and hex, which is not accepted.
  const Case cases[] = {{20, L""},    {20, L"12a"}, {20, L"1 2"}, {20, L"99999999999"},
                        {21, L"256"}, {21, L"-1"},  {21, L"0x10"}};
  for (const Case& bad : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &bad - cases);
    host_.messages.clear();
    // Each case reruns DoModal on the same dialog_, so the members' unchanged values carry over
    // between cases.
    EXPECT_EQ(Run([&](ScriptedDialog& user) {
                user.Type(bad.id, bad.text);
                user.PressEnter();
                EXPECT_FALSE(user.Dialog().IsEnded());
                user.PressEscape();
              }),
              IDCANCEL);
    EXPECT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(dialog_.m_number, -5);
    EXPECT_EQ(dialog_.m_byte, 7);
  }
}

// EXPECT_NONFATAL_FAILURE requires exactly one non-fatal failure whose message contains the text.
// Each host lives only inside its block.
TEST(ScriptedUiHost, ADialogNobodyExpectedOrOneLeftOpenFails) {
  // Each failure is the test's own, so both are expected here.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUiHost host;
        CTestDialog dialog;
        EXPECT_EQ(dialog.DoModal(), -1);
      },
      "nobody expected");
  // An empty script leaves the dialog open, which makes DoModal return -1.
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedUiHost host;
        host.scripts = {[](ScriptedDialog&) {}};
        CTestDialog dialog;
        EXPECT_EQ(dialog.DoModal(), -1);
      },
      "left dialog 77 open");
}

}  // namespace
