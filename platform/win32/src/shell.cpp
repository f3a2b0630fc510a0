// The shell: the Start-menu folders of the simulated PC, and the in-process
// COM classes the layer serves (the shell link; other classes are the
// simulated PC's registrations, com.cpp).
#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "com_apartment.h"
#include "layer.h"
#include "shell_link.h"
#include "sim/desktop.h"

extern "C" const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {
constexpr int kCsidlMask = 0xFF;  // the folder without CSIDL_FLAG_* bits
}  // namespace

extern "C" HRESULT WINAPI SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  path[0] = 0;
  std::string found;
  switch (folder & kCsidlMask) {
    case CSIDL_STARTMENU:
      found = sim::Desktop::Get().UserStartMenu();
      break;
    case CSIDL_COMMON_STARTMENU:
      found = sim::Desktop::Get().CommonStartMenu();
      break;
    default:
      return E_INVALIDARG;
  }
  if (found.empty()) return E_FAIL;
  const std::wstring wide = winapi::Widen(found);
  if (wide.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  std::ranges::copy(wide, path);
  path[wide.size()] = 0;
  return S_OK;
}

extern "C" HRESULT WINAPI CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                                           LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!winapi::ComEntered()) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(clsid == CLSID_ShellLink)) return winapi::CreateRegisteredObject(clsid, context, iid, object);
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  IUnknown* link = winapi::NewShellLink();
  const HRESULT result = link->QueryInterface(iid, object);
  link->Release();
  return result;
}
