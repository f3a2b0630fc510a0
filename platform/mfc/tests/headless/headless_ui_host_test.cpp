// Where there is no window system the default UI host shows nothing: a
// dialog answers -1 without being initialised, a message box 0. (On Windows
// the default host shows real dialogs, which the Wine tests drive.)
#include <afxwin.h>
#include <gtest/gtest.h>

namespace {

constexpr CDialogItemTemplate kItems[] = {{IDOK, DlgItemKind::DefPushButton, L"OK", 0, 0, 50, 14}};
constexpr CDialogTemplate kTemplate{5, L"Nobody sees this", 100, 40, L"MS Shell Dlg", 8, kItems};

class CCountingDialog : public CDialog {
 public:
  CCountingDialog() : CDialog(kTemplate) {}
  BOOL OnInitDialog() override {
    ++inits;
    return CDialog::OnInitDialog();
  }
  int inits = 0;
};

TEST(HeadlessUiHost, ShowsNothing) {
  ASSERT_EQ(&AfxGetUiHost(), &AfxGetDefaultUiHost());
  CCountingDialog dialog;
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(dialog.inits, 0);
  EXPECT_EQ(AfxMessageBox(L"nobody sees this"), 0);
}

}  // namespace
