// The DLL application object of our class-library subset, and the module
// handles it answers for.
#pragma once

#include <windows.h>

#include "afxstr.h"

class CWinApp {
 public:
  explicit CWinApp(LPCTSTR appName = nullptr);
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  virtual ~CWinApp();

  HINSTANCE m_hInstance = nullptr;  // the module the class library is linked into
  LPCTSTR m_pszAppName = nullptr;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// The module whose resources CString::LoadString reads: the module this
// library is linked into, unless set otherwise.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
