#include <afxwin.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

class CTestApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    calls.push_back("init");
    return answer;
  }
  int ExitInstance() override {
    calls.push_back("exit");
    return 0;
  }
  std::vector<std::string> calls;
  BOOL answer = TRUE;
};

CTestApp theApp;

TEST(CWinApp, IsTheModulesApplicationObjectAndRunsOnAttachAndDetach) {
  EXPECT_EQ(AfxGetApp(), &theApp);
  HINSTANCE self = GetModuleHandleW(nullptr);
  EXPECT_TRUE(AfxDllProcessAttach(self));
  EXPECT_EQ(AfxGetInstanceHandle(), self);
  EXPECT_EQ(AfxGetResourceHandle(), self);
  EXPECT_EQ(theApp.m_hInstance, self);
  AfxDllProcessDetach();
  EXPECT_EQ(theApp.calls, (std::vector<std::string>{"init", "exit"}));
}

TEST(CWinApp, RefusedInitInstanceFailsTheAttach) {
  theApp.answer = FALSE;
  EXPECT_FALSE(AfxDllProcessAttach(GetModuleHandleW(nullptr)));
}

TEST(ModuleState, ManageStateSwitchesForItsScope) {
  AFX_MODULE_STATE other;
  other.m_hCurrentResourceHandle = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1000));
  {
    AFX_MANAGE_STATE(&other);
    EXPECT_EQ(AfxGetResourceHandle(), other.m_hCurrentResourceHandle);
    EXPECT_EQ(AfxGetApp(), nullptr);
  }
  EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
}

class CScriptedHost : public CUiHost {
 public:
  INT_PTR RunModal(CDialog& dialog) override {
    shown.push_back(dialog.GetTemplateID());
    dialog.OnInitDialog();
    if (pressOk) dialog.OnOK();
    else dialog.OnCancel();
    return dialog.GetEndResult();
  }
  std::vector<UINT> shown;
  bool pressOk = true;
};

class CCountingDialog : public CDialog {
 public:
  CCountingDialog() : CDialog(3001) {}
  BOOL OnInitDialog() override {
    ++inits;
    return CDialog::OnInitDialog();
  }
  int inits = 0;
};

TEST(CDialog, RunsThroughTheModulesUiHost) {
  CCountingDialog dialog;
  EXPECT_EQ(dialog.DoModal(), -1);  // the default host shows nothing
  EXPECT_EQ(dialog.inits, 0);

  CScriptedHost host;
  EXPECT_EQ(AfxSetUiHost(&host), nullptr);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  host.pressOk = false;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.inits, 2);
  EXPECT_EQ(host.shown, (std::vector<UINT>{3001, 3001}));
  EXPECT_EQ(AfxSetUiHost(nullptr), &host);
}

}  // namespace
