// The shell: the Start-menu folders of the simulated PC. The shell link
// object is one of the layer's own COM classes (com.cpp).
#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "layer.h"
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
