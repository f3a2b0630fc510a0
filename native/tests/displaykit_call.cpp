// A program that loads DisplayKit as a caller does and calls one of its
// display exports, so that a test sees what a separate process leaves behind:
//   displaykit_call resolution <id> <text> | rotation <id> <n> | main <id> | hdr <id> <0|1> | edid
//                   | brightness <id> | set-brightness <id> <n>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "displaykit/qlm_monitor.h"

namespace {

template <typename Function>
Function Bind(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(GetProcAddress(module, name));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  HMODULE module = LoadLibraryW(L"DisplayKit.dll");
  if (!module || argc < 2) return 2;
  const std::wstring call = argv[1];
  if (call == L"resolution" && argc == 4) {
    std::printf("%d\n", Bind<decltype(&QlmMonitorSetDisplayResolution)>(module, "QlmMonitorSetDisplayResolution")(
                            argv[2], argv[3]));
  } else if (call == L"rotation" && argc == 4) {
    std::printf("%d\n", Bind<decltype(&QlmMonitorScreenRotation)>(module, "QlmMonitorScreenRotation")(
                            argv[2], static_cast<int>(std::wcstol(argv[3], nullptr, 10))));
  } else if (call == L"main" && argc == 3) {
    std::printf("%d\n", Bind<decltype(&QlmMonitorSetMainMonitor)>(module, "QlmMonitorSetMainMonitor")(argv[2]));
  } else if (call == L"brightness" && argc == 3) {
    std::printf("%d\n", Bind<decltype(&QlmMonitorGetWmiBrightness)>(module, "QlmMonitorGetWmiBrightness")(argv[2]));
  } else if (call == L"set-brightness" && argc == 4) {
    std::printf("%d\n", Bind<decltype(&QlmMonitorSetWmiBrightness)>(module, "QlmMonitorSetWmiBrightness")(
                            argv[2], static_cast<int>(std::wcstol(argv[3], nullptr, 10))));
  } else if (call == L"hdr" && argc == 4) {
    std::printf("%d\n", Bind<decltype(&QlmMonitorEnableHDR)>(module, "QlmMonitorEnableHDR")(
                            argv[2], std::wcscmp(argv[3], L"1") == 0));
  } else if (call == L"edid" && argc == 2) {
    char* list = Bind<decltype(&QlmMonitorGetMonitorsEDIDInfo)>(module, "QlmMonitorGetMonitorsEDIDInfo")();
    std::printf("%s\n", list);
    Bind<decltype(&QlmMonitorFreeString)>(module, "QlmMonitorFreeString")(list);
  } else {
    return 2;
  }
  std::fflush(stdout);
  FreeLibrary(module);
  return 0;
}
