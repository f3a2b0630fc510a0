// A host that loads DisplayKit, starts the hook and frees DisplayKit at once,
// before the hook thread has run any of its code, and must then end with the
// status main returned. Needs nothing but the system.
#include <windows.h>

#include "displaykit/qlm_monitor.h"

int wmain(int, wchar_t**) {
  HMODULE module = LoadLibraryW(L"DisplayKit.dll");
  if (!module) return 2;
  const auto startHook = reinterpret_cast<decltype(&QlmMonitorSetWinHook)>(GetProcAddress(module, "QlmMonitorSetWinHook"));
  if (!startHook) return 2;
  startHook();
  if (!FreeLibrary(module)) return 3;
  return 0;
}
