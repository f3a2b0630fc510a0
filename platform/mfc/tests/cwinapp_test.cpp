/*
 * Checks that constructing a CWinApp registers it as the current application, with the running
 * module as instance and resource handle. AfxDllProcessAttach and AfxDllProcessDetach must call
 * InitInstance and then ExitInstance, and attach fails when InitInstance refuses. AFX_MANAGE_STATE
 * switches the module state for its scope only.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Records each override call in order; the constructor argument decides what InitInstance returns.
class CTestApp : public CWinApp {
 public:
  explicit CTestApp(BOOL answer = TRUE) : CWinApp(L"Test"), answer_(answer) {}
  BOOL InitInstance() override {
    calls.push_back("init");
    return answer_;
  }
  int ExitInstance() override {
    calls.push_back("exit");
    return 0;
  }
  std::vector<std::string> calls;

 private:
  BOOL answer_;
};

TEST(CWinApp, KnowsItsModuleFromConstruction) {
  // AfxGetApp is null outside an app's lifetime, both before construction and after destruction.
  EXPECT_EQ(AfxGetApp(), nullptr);
  {
    CWinApp app(L"Test");
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(app.m_hInstance, GetModuleHandleW(nullptr));
    EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleW(nullptr));
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST(CWinApp, RunsOnAttachAndDetach) {
  CTestApp app;
  HINSTANCE self = GetModuleHandleW(nullptr);
  EXPECT_TRUE(AfxDllProcessAttach(self));
  EXPECT_EQ(AfxGetInstanceHandle(), self);
  EXPECT_EQ(AfxGetResourceHandle(), self);
  AfxDllProcessDetach();
  EXPECT_EQ(app.calls, (std::vector<std::string>{"init", "exit"}));
}

TEST(CWinApp, RefusedInitInstanceFailsTheAttach) {
  CTestApp app(FALSE);
  EXPECT_FALSE(AfxDllProcessAttach(GetModuleHandleW(nullptr)));
}

TEST(ModuleState, ManageStateAndTheResourceHandleSwitch) {
  // A handle value used only for comparison, never as a real module.
  const auto other = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1000));
  AFX_MODULE_STATE state;
  state.m_hCurrentResourceHandle = other;
  {
    AFX_MANAGE_STATE(&state);
    EXPECT_EQ(AfxGetResourceHandle(), other);
  }
  // Leaving the scope restores the static module state, so the resource handle is the running
  // module again.
  EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
  EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
  AfxSetResourceHandle(other);
  EXPECT_EQ(AfxGetResourceHandle(), other);
}

}  // namespace
