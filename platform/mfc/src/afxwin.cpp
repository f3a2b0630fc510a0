#include "afxwin.h"

namespace {

// Constant-initialised, so it is there before any application object of the
// module is constructed.
constinit AFX_MODULE_STATE g_moduleState{};
thread_local AFX_MODULE_STATE* t_pCurrentState = nullptr;

// The module holding this code: the one this library is linked into.
HINSTANCE OwnModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OwnModule), &module);
  return module;
}

class CDefaultUiHost : public CUiHost {
 public:
  INT_PTR RunModal(CDialog&) override { return -1; }
};

}  // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() { return &g_moduleState; }

AFX_MODULE_STATE* AfxGetModuleState() { return t_pCurrentState ? t_pCurrentState : &g_moduleState; }

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState) : m_pPrevState(t_pCurrentState) {
  t_pCurrentState = pNewState;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { t_pCurrentState = m_pPrevState; }

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }
HINSTANCE AfxGetInstanceHandle() {
  const AFX_MODULE_STATE* state = AfxGetModuleState();
  return state->m_hCurrentInstanceHandle ? state->m_hCurrentInstanceHandle : OwnModule();
}

HINSTANCE AfxGetResourceHandle() {
  const AFX_MODULE_STATE* state = AfxGetModuleState();
  return state->m_hCurrentResourceHandle ? state->m_hCurrentResourceHandle : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstance) { AfxGetModuleState()->m_hCurrentResourceHandle = hInstance; }

CUiHost* AfxSetUiHost(CUiHost* host) {
  CUiHost* previous = AfxGetModuleState()->m_pUiHost;
  AfxGetModuleState()->m_pUiHost = host;
  return previous;
}

CUiHost& AfxGetUiHost() {
  static CDefaultUiHost defaultHost;
  CUiHost* host = AfxGetModuleState()->m_pUiHost;
  return host ? *host : defaultHost;
}

BOOL AfxDllProcessAttach(HINSTANCE hInstance) {
  AFX_MODULE_STATE* state = AfxGetStaticModuleState();
  state->m_hCurrentInstanceHandle = hInstance;
  state->m_hCurrentResourceHandle = hInstance;
  CWinApp* app = state->m_pCurrentWinApp;
  if (!app) return TRUE;
  app->m_hInstance = hInstance;
  try {
    return app->InitInstance();
  } catch (...) {
    return FALSE;
  }
}

void AfxDllProcessDetach() {
  if (CWinApp* app = AfxGetStaticModuleState()->m_pCurrentWinApp) {
    try {
      app->ExitInstance();
    } catch (...) {
      // nothing may leave the DLL entry
    }
  }
}

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_hInstance(OwnModule()), m_pszAppName(lpszAppName) {
  AfxGetStaticModuleState()->m_pCurrentWinApp = this;
}

CWinApp::~CWinApp() {
  AFX_MODULE_STATE* state = AfxGetStaticModuleState();
  if (state->m_pCurrentWinApp == this) state->m_pCurrentWinApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

INT_PTR CDialog::DoModal() {
  m_bEnded = false;
  m_nModalResult = -1;
  return AfxGetUiHost().RunModal(*this);
}

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int nResult) {
  m_bEnded = true;
  m_nModalResult = nResult;
}
