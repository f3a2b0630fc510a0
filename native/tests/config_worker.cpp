// One of several processes that share the config.json of the DisplayKit in
// the current folder, as users' programs do:
//   write <id> <saves>  Init, then store <saves> window settings ("w<id>" to
//                       "v<n>", every even one followed by 64 dots, so the
//                       text shrinks as often as it grows); for ever with 0
//                       saves. Exits 1 when Init fails.
//   init <calls>        Init again and again; exits with the failures.
//   read <stop file>    reads config.json as DisplayKit does until the stop
//                       file is there; exits with the reads that found no
//                       file or no whole JSON object.
#include <windows.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "displaykit/qlm_monitor.h"

namespace {

std::wstring CurrentFolder() {
  std::wstring folder(MAX_PATH, L'\0');
  folder.resize(GetCurrentDirectoryW(MAX_PATH, folder.data()));
  return folder;
}

template <typename Function>
Function Bind(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(GetProcAddress(module, name));
}

bool WholeObjectThere(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return nlohmann::json::parse(bytes, nullptr, false).is_object();
}

int Read(const std::wstring& folder, const std::wstring& stopFile) {
  int failed = 0;
  while (GetFileAttributesW(stopFile.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (!WholeObjectThere(folder + L"\\config.json")) ++failed;
    // A reader that holds the file now and then, not all the time.
    Sleep(1);
  }
  return std::min(failed, 255);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4 && argc != 3) return 100;
  const std::wstring role = argv[1];
  const std::wstring folder = CurrentFolder();
  if (role == L"read") return Read(folder, argv[2]);
  HMODULE displayKit = LoadLibraryW((folder + L"\\DisplayKit.dll").c_str());
  const auto init = Bind<decltype(&QlmMonitorInit)>(displayKit, "QlmMonitorInit");
  const auto setWinConfig = Bind<decltype(&QlmMonitorSetWinConfig)>(displayKit, "QlmMonitorSetWinConfig");
  if (!init || !setWinConfig) return 101;
  if (role == L"init") {
    int failed = 0;
    for (int call = std::stoi(argv[2]); call > 0; --call) failed += init() ? 0 : 1;
    return std::min(failed, 255);
  }
  if (role != L"write" || argc != 4) return 100;
  if (!init()) return 1;
  const std::wstring app = std::wstring(L"w") + argv[2];
  const int saves = std::stoi(argv[3]);
  for (int save = 0; saves == 0 || save < saves; ++save)
    setWinConfig(app.c_str(), (L"v" + std::to_wstring(save) + std::wstring(save % 2 ? 0 : 64, L'.')).c_str());
  return 0;
}
