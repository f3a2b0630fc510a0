// A host that loads DisplayKit, starts the hook and frees DisplayKit at once,
// before the hook thread has run any of its code, and must then end with the
// status main returned. Needs nothing but the system.
#include <windows.h>

#include <chrono>
#include <thread>

#include "displaykit/qlm_monitor.h"

int wmain(int, wchar_t**) {
  HMODULE module = LoadLibraryW(L"DisplayKit.dll");
  if (!module) return 2;
  const auto startHook = reinterpret_cast<decltype(&QlmMonitorSetWinHook)>(GetProcAddress(module, "QlmMonitorSetWinHook"));
  if (!startHook) return 2;
  startHook();
  if (!FreeLibrary(module)) return 3;
  // The thread runs on: its hidden window shows it got under way (bounded),
  // so that the exit does not meet the simulated PC loading on Linux.
  for (int i = 0; i < 20000 && !FindWindowW(L"HiddenMsgWnd", nullptr); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return FindWindowW(L"HiddenMsgWnd", nullptr) ? 0 : 4;
}
