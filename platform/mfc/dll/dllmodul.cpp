// The class library's DLL entry, linked into each DLL that has an
// application object.
#include "afxwin.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
  if (dwReason == DLL_PROCESS_ATTACH) return AfxDllProcessAttach(hInstance);
  if (dwReason == DLL_PROCESS_DETACH) AfxDllProcessDetach();
  return TRUE;
}
