/*
 * Derives DisplayKit's folder from the module handle that DllMain stores.
 */
#include "module_directory.h"

HMODULE DisplayKitModule = nullptr;

std::wstring GetModuleDirectory() {
  if (!DisplayKitModule) return {};
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(DisplayKitModule, path, MAX_PATH);
  // A length equal to MAX_PATH means the path was truncated, so nothing is returned.
  if (length == 0 || length == MAX_PATH) return {};
  const std::wstring file(path, length);
  const auto slash = file.rfind(L'\\');
  return slash == std::wstring::npos ? file : file.substr(0, slash);
}
