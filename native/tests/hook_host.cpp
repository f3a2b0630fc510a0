// A host program that starts DisplayKit's hook thread through the C exports
// and frees DisplayKit while the thread still runs, then ends normally: the
// process must end with the status main returned.
//   displaykit_hook_host
#include <windows.h>

#include <chrono>
#include <thread>

#include "displaykit/qlm_monitor.h"

int wmain(int, wchar_t**) {
  HMODULE module = LoadLibraryW(L"DisplayKit.dll");
  if (!module) return 2;
  const auto start = reinterpret_cast<decltype(&QlmMonitorSetWinHook)>(GetProcAddress(module, "QlmMonitorSetWinHook"));
  if (!start) return 2;
  start();
  // The thread's hidden window shows that it runs (bounded on host time).
  for (int i = 0; i < 20000 && !FindWindowW(L"HiddenMsgWnd", nullptr); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!FindWindowW(L"HiddenMsgWnd", nullptr)) return 3;
  FreeLibrary(module);
  return 0;
}
