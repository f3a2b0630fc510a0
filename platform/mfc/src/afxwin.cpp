/*
 * Holds the module state and a small MFC-style window layer. One static AFX_MODULE_STATE keeps the
 * app object, the instance and resource handles and the UI host, and a thread-local pointer, set
 * and restored by AFX_MAINTAIN_STATE2, can redirect every lookup to another state. CWinApp
 * registers itself in the static state when constructed, and the DLL attach and detach hooks run
 * its InitInstance and ExitInstance. Controls hold no window handles: CWnd and CComboBox forward
 * by control ID to their dialog's CDialogControls, and CDialog routes commands through message
 * maps walked by CCmdTarget::OnCmdMsg.
 */
#include "afxwin.h"

namespace {

// Constant-initialised, so it is there before any application object of the
// module is constructed.
constinit AFX_MODULE_STATE g_moduleState{};
// Null until a AFX_MAINTAIN_STATE2 is live on this thread, so lookups fall back to the static
// state.
thread_local AFX_MODULE_STATE* t_pCurrentState = nullptr;

// The module holding this code: the one this library is linked into.
HINSTANCE OwnModule() {
  HMODULE module = nullptr;
  // Looking up by this function's own address names the module holding this code; the refcount
  // stays untouched, so nothing needs freeing. On failure the handle stays null.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OwnModule), &module);
  return module;
}

}  // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() { return &g_moduleState; }

AFX_MODULE_STATE* AfxGetModuleState() { return t_pCurrentState ? t_pCurrentState : &g_moduleState; }

// Each object keeps the state it replaced, so nested scopes restore in reverse order.
AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState) : m_pPrevState(t_pCurrentState) {
  t_pCurrentState = pNewState;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { t_pCurrentState = m_pPrevState; }

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }
HINSTANCE AfxGetInstanceHandle() {
  const AFX_MODULE_STATE* state = AfxGetModuleState();
  // Lookups fall back from the resource handle to the instance handle and then to this module.
  return state->m_hCurrentInstanceHandle ? state->m_hCurrentInstanceHandle : OwnModule();
}

HINSTANCE AfxGetResourceHandle() {
  const AFX_MODULE_STATE* state = AfxGetModuleState();
  return state->m_hCurrentResourceHandle ? state->m_hCurrentResourceHandle : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstance) { AfxGetModuleState()->m_hCurrentResourceHandle = hInstance; }

CUiHost* AfxSetUiHost(CUiHost* host) {
  // The previous host is returned so the caller can put it back.
  CUiHost* previous = AfxGetModuleState()->m_pUiHost;
  AfxGetModuleState()->m_pUiHost = host;
  return previous;
}

CUiHost& AfxGetUiHost() {
  CUiHost* host = AfxGetModuleState()->m_pUiHost;
  return host ? *host : AfxGetDefaultUiHost();
}

int AfxMessageBox(LPCWSTR lpszText, UINT nType) { return AfxGetUiHost().MessageBox(lpszText, nType); }

BOOL AfxDllProcessAttach(HINSTANCE hInstance) {
  AFX_MODULE_STATE* state = AfxGetStaticModuleState();
  state->m_hCurrentInstanceHandle = hInstance;
  state->m_hCurrentResourceHandle = hInstance;
  CWinApp* app = state->m_pCurrentWinApp;
  // Without an application object the attach succeeds with nothing to run.
  if (!app) return TRUE;
  app->m_hInstance = hInstance;
  try {
    // An exception from InitInstance turns into FALSE instead of leaving the entry point.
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
  // The last constructed app replaces any earlier one; m_hInstance starts as this module until the
  // attach sets it.
  AfxGetStaticModuleState()->m_pCurrentWinApp = this;
}

CWinApp::~CWinApp() {
  AFX_MODULE_STATE* state = AfxGetStaticModuleState();
  // Cleared only while this object is still the registered one.
  if (state->m_pCurrentWinApp == this) state->m_pCurrentWinApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The entry with both handlers null is the end marker each scan stops at.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, UINT nCode) {
  // Maps are searched from the most derived to the base; the first entry with the same code and
  // nID in [nID, nLastID] runs and ends the search.
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn || entry->pfnRange; ++entry) {
      if (entry->nCode != nCode || nID < entry->nID || nID > entry->nLastID) continue;
      if (entry->pfn) (this->*entry->pfn)();
      else (this->*entry->pfnRange)(nID);
      return TRUE;
    }
  }
  return FALSE;
}

void CWnd::AttachToDialog(CDialog* pDialog, int nID) {
  m_pOwnerDialog = pDialog;
  m_nControlID = nID;
}

CDialogControls* CWnd::Controls() const {
  return m_pOwnerDialog ? m_pOwnerDialog->GetControlsWith(m_nControlID) : nullptr;
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
  CDialogControls* controls = Controls();
  if (!controls) return FALSE;
  // Returns whether the control was disabled before, whatever the new state.
  const bool wasDisabled = !controls->IsEnabled(m_nControlID);
  controls->Enable(m_nControlID, bEnable != FALSE);
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
  const CDialogControls* controls = Controls();
  return controls && controls->IsEnabled(m_nControlID);
}

void CWnd::SetWindowText(LPCWSTR lpszString) {
  if (CDialogControls* controls = Controls()) controls->SetText(m_nControlID, lpszString ? lpszString : L"");
}

void CWnd::GetWindowText(CString& rString) const {
  const CDialogControls* controls = Controls();
  rString = controls ? controls->GetText(m_nControlID) : CString();
}

void CComboBox::ResetContent() {
  if (CDialogControls* controls = Controls()) controls->ResetContent(GetDlgCtrlID());
}

int CComboBox::AddString(LPCWSTR lpszString) {
  CDialogControls* controls = Controls();
  return controls ? controls->AddString(GetDlgCtrlID(), lpszString ? lpszString : L"") : -1;
}

int CComboBox::GetCount() const {
  const CDialogControls* controls = Controls();
  return controls ? controls->GetCount(GetDlgCtrlID()) : -1;
}

int CComboBox::GetCurSel() const {
  const CDialogControls* controls = Controls();
  return controls ? controls->GetCurSel(GetDlgCtrlID()) : -1;
}

int CComboBox::SetCurSel(int nSelect) {
  CDialogControls* controls = Controls();
  return controls ? controls->SetCurSel(GetDlgCtrlID(), nSelect) : -1;
}

CDialog::CDialog(const CDialogTemplate& dialogTemplate, CWnd* pParentWnd)
    : m_template(dialogTemplate), m_pParentWnd(pParentWnd) {}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

INT_PTR CDialog::DoModal() {
  // Reset on each call so an ended dialog can be run again.
  m_bEnded = false;
  m_nModalResult = -1;
  return AfxGetUiHost().RunModal(*this);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // The dialog ends only when saving and validating succeed.
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int nResult) {
  m_bEnded = true;
  m_nModalResult = nResult;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange exchange(this, bSaveAndValidate);
  // The earlier flag is restored, so a nested UpdateData does not clear it for the outer one.
  const bool wasExchanging = m_bExchanging;
  m_bExchanging = true;
  DoDataExchange(&exchange);
  m_bExchanging = wasExchanging;
  return !exchange.Failed();
}

void CDialog::OnCommand(UINT nID, UINT nCode) {
  // Commands are ignored while data is exchanged, e.g. those raised by text set during DDX, and
  // once the dialog has ended.
  if (m_bExchanging || m_bEnded) return;
  OnCmdMsg(nID, nCode);
}

CDialogControls* CDialog::GetControlsWith(int nID) const {
  return m_pControls && m_pControls->HasControl(nID) ? m_pControls : nullptr;
}

CWnd* CDialog::GetDlgItem(int nID) {
  if (!GetControlsWith(nID)) return nullptr;
  // The same ID gives the same stored object, created on first use and reattached on each call.
  CWnd& item = m_items[nID];
  item.AttachToDialog(this, nID);
  return &item;
}

void CDialog::CheckDlgButton(int nIDButton, UINT nCheck) {
  if (CDialogControls* controls = GetControlsWith(nIDButton)) controls->SetCheck(nIDButton, static_cast<int>(nCheck));
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const {
  const CDialogControls* controls = GetControlsWith(nIDButton);
  return controls ? static_cast<UINT>(controls->GetCheck(nIDButton)) : 0;
}

void CDialog::SetDlgItemText(int nID, LPCWSTR lpszString) {
  if (CDialogControls* controls = GetControlsWith(nID)) controls->SetText(nID, lpszString ? lpszString : L"");
}

int CDialog::GetDlgItemText(int nID, CString& rString) const {
  const CDialogControls* controls = GetControlsWith(nID);
  rString = controls ? controls->GetText(nID) : CString();
  return rString.GetLength();
}

// With no controls the answer is IDC_STATIC.
int CDialog::GetFocusID() const { return m_pControls ? m_pControls->GetFocusID() : IDC_STATIC; }
