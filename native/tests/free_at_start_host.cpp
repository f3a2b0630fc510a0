// A host that loads DisplayKit, starts the hook and frees DisplayKit at once,
// before the hook thread has run any of its code, and must then end with the
// status main returned. Needs nothing but the system.
//   displaykit_free_at_start_host         ends once the hook thread runs
//   displaykit_free_at_start_host close   then posts WM_CLOSE to the hidden
//                                         window, as a tool that ends tasks
//                                         does, and ends once DisplayKit,
//                                         held by the ending thread alone,
//                                         has unloaded
#include <windows.h>

#include <chrono>
#include <string_view>
#include <thread>

#include "displaykit/qlm_monitor.h"

namespace {

// Whether `done` came to hold within 20 s (host time).
template <typename Done>
bool Eventually(Done done) {
  for (int i = 0; i < 20000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool close = argc == 2 && std::wstring_view(argv[1]) == L"close";
  HMODULE module = LoadLibraryW(L"DisplayKit.dll");
  if (!module) return 2;
  const auto startHook = reinterpret_cast<decltype(&QlmMonitorSetWinHook)>(GetProcAddress(module, "QlmMonitorSetWinHook"));
  if (!startHook) return 2;
  startHook();
  if (!FreeLibrary(module)) return 3;
  // The thread runs on: its hidden window shows it got under way, so that
  // the exit does not meet the simulated PC loading on Linux.
  if (!Eventually([] { return FindWindowW(L"HiddenMsgWnd", nullptr) != nullptr; })) return 4;
  if (!close) return 0;
  if (!PostMessageW(FindWindowW(L"HiddenMsgWnd", nullptr), WM_CLOSE, 0, 0)) return 5;
  return Eventually([] { return GetModuleHandleW(L"DisplayKit.dll") == nullptr; }) ? 0 : 6;
}
