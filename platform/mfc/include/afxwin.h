// The class library's application object, module state and modal dialogs.
//
// Each module that links this library (statically) has its own module state:
// its instance handle (the module holding this library's code), its resource
// handle, its application object and the UI host that shows its dialogs. A
// DLL that links the class library's DLL entry (the mfc_dll object) has its
// application object's InitInstance run when it is attached and ExitInstance
// when it is detached.
//
// Dialogs are data and handlers; showing one is the UI host's job. The host
// calls the dialog's OnInitDialog, lets the user act until a handler calls
// EndDialog, and returns the code given to EndDialog. The default host cannot
// show a dialog and answers -1, as DoModal does for a dialog whose template
// cannot be created; tests install a scripted host.
#pragma once

#include <windows.h>

#include "afx.h"

#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#endif

class CWinApp;
class CDialog;

class CUiHost {
 public:
  virtual ~CUiHost() = default;
  virtual INT_PTR RunModal(CDialog& dialog) = 0;
};

struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle = nullptr;
  HINSTANCE m_hCurrentResourceHandle = nullptr;
  CWinApp* m_pCurrentWinApp = nullptr;
  CUiHost* m_pUiHost = nullptr;
};

// This module's own state.
AFX_MODULE_STATE* AfxGetStaticModuleState();
// The state in force on this thread: this module's, unless AFX_MANAGE_STATE
// switched to another.
AFX_MODULE_STATE* AfxGetModuleState();

class AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState);
  ~AFX_MAINTAIN_STATE2();
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

 private:
  AFX_MODULE_STATE* m_pPrevState;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// The module whose resources CString::LoadString and dialogs read: this
// module, unless set otherwise.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstance);

// Sets the UI host of the module state in force (null: the default host);
// answers the one it replaces.
CUiHost* AfxSetUiHost(CUiHost* host);
CUiHost& AfxGetUiHost();

// The class library's DLL entry: records the module's instance handle and
// runs the application object's InitInstance (attach fails when it answers
// FALSE or throws), and ExitInstance on detach.
BOOL AfxDllProcessAttach(HINSTANCE hInstance);
void AfxDllProcessDetach();

class CWinApp {
 public:
  // Becomes the application object of the module that holds it.
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance();
  virtual int ExitInstance();

  HINSTANCE m_hInstance;
  LPCTSTR m_pszAppName;
};

class CWnd {
 public:
  virtual ~CWnd() = default;
  HWND GetSafeHwnd() const { return m_hWnd; }
  HWND m_hWnd = nullptr;
};

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

  // Runs the dialog through the UI host; IDOK, IDCANCEL or another code
  // given to EndDialog, or -1 when it cannot be shown.
  virtual INT_PTR DoModal();
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  void EndDialog(int nResult);

  UINT GetTemplateID() const { return m_nIDTemplate; }
  CWnd* GetParent() const { return m_pParentWnd; }
  // Whether EndDialog was called, and with what code.
  bool IsEnded() const { return m_bEnded; }
  int GetEndResult() const { return m_nModalResult; }

 private:
  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
  bool m_bEnded = false;
  int m_nModalResult = -1;
};
