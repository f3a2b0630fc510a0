// Demo host: loads DisplayKit.dll by name, as a C caller does, and prints the
// monitor list it reports.
#include <windows.h>

#include <cstdio>

int wmain(int, wchar_t*[]) {
  HMODULE displayKit = LoadLibraryW(L"DisplayKit.dll");
  if (!displayKit) {
    std::fprintf(stderr, "DisplayKit.dll not loaded (error %lu)\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  auto init = reinterpret_cast<bool (*)()>(GetProcAddress(displayKit, "QlmMonitorInit"));
  auto getMonitors = reinterpret_cast<char* (*)()>(GetProcAddress(displayKit, "QlmMonitorGetMonitors"));
  auto freeString = reinterpret_cast<void (*)(char*)>(GetProcAddress(displayKit, "QlmMonitorFreeString"));
  if (!init || !getMonitors || !freeString || !init()) {
    std::fprintf(stderr, "DisplayKit.dll did not initialise\n");
    return 1;
  }
  char* list = getMonitors();
  std::printf("%s\n", list ? list : "");
  freeString(list);
  return 0;
}
