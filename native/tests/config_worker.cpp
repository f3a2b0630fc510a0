// One of several processes that share the config.json of the DisplayKit in
// the current folder, as users' programs do:
//   [in-place] [gate <go file>] <role> <arguments>  (the options in any order)
// in-place: a folder holds the name of this process's temporary, so no
// temporary can be made and every save goes in place (and Init makes the
// file directly). gate: once DisplayKit is loaded, the process makes the
// file "ready.<process id>" and waits for the go file, so that several start
// their work at one moment. The roles:
//   write <id> <saves>  Init, then store <saves> window settings ("w<id>" to
//                       "v<n>", every even one followed by 64 dots, so the
//                       text shrinks as often as it grows); for ever with 0
//                       saves. Exits 1 when Init fails.
//   choose <id> <saves> Init, then store <saves> ICC choices for monitor
//                       "M<id>", longer and shorter in turn; exits with the
//                       choices that were not saved (255 when Init fails).
//   init <calls> [app]  Init again and again; exits with the calls that
//                       failed or, given an app, read no window setting of it.
//   read <stop file>    reads config.json as DisplayKit does until the stop
//                       file is there; exits with the reads that found no
//                       file or no whole JSON object.
#include <windows.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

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

void WaitAtGate(const std::wstring& folder, const std::wstring& go) {
  const std::wstring ready = folder + L"\\ready." + std::to_wstring(GetCurrentProcessId());
  CloseHandle(CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  while (GetFileAttributesW(go.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(1);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring folder = CurrentFolder();
  std::vector<std::wstring> args(argv + 1, argv + argc);
  std::wstring go;
  for (;;) {
    if (!args.empty() && args[0] == L"in-place") {
      const std::wstring temporary = folder + L"\\config.json." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
      if (!CreateDirectoryW(temporary.c_str(), nullptr)) return 102;
      args.erase(args.begin());
    } else if (args.size() > 1 && args[0] == L"gate") {
      go = args[1];
      args.erase(args.begin(), args.begin() + 2);
    } else {
      break;
    }
  }
  if (args.size() != 3 && args.size() != 2) return 100;
  const std::wstring& role = args[0];
  if (role == L"read") return Read(folder, args[1]);
  HMODULE displayKit = LoadLibraryW((folder + L"\\DisplayKit.dll").c_str());
  const auto init = Bind<decltype(&QlmMonitorInit)>(displayKit, "QlmMonitorInit");
  const auto setWinConfig = Bind<decltype(&QlmMonitorSetWinConfig)>(displayKit, "QlmMonitorSetWinConfig");
  const auto getWinConfig = Bind<decltype(&QlmMonitorGetWinConfig)>(displayKit, "QlmMonitorGetWinConfig");
  const auto freeText = Bind<decltype(&QlmMonitorFreeString)>(displayKit, "QlmMonitorFreeString");
  const auto choose = Bind<decltype(&QlmMonitorSetUseICCProfile)>(displayKit, "QlmMonitorSetUseICCProfile");
  if (!init || !setWinConfig || !getWinConfig || !freeText || !choose) return 101;
  if (!go.empty()) WaitAtGate(folder, go);
  if (role == L"init") {
    const auto readsSetting = [&] {
      if (args.size() == 2) return true;
      char* text = getWinConfig(args[2].c_str());
      const bool found = text && *text;
      freeText(text);
      return found;
    };
    int failed = 0;
    for (int call = std::stoi(args[1]); call > 0; --call) failed += init() && readsSetting() ? 0 : 1;
    return std::min(failed, 255);
  }
  if (args.size() != 3) return 100;
  if (!init()) return role == L"choose" ? 255 : 1;
  const int saves = std::stoi(args[2]);
  if (role == L"choose") {
    const std::wstring monitor = L"M" + args[1];
    int failed = 0;
    for (int save = 0; save < saves; ++save) failed += choose(monitor.c_str(), save % 2 ? 1000000 + save : save) ? 0 : 1;
    return std::min(failed, 254);
  }
  if (role != L"write") return 100;
  const std::wstring app = L"w" + args[1];
  for (int save = 0; saves == 0 || save < saves; ++save)
    setWinConfig(app.c_str(), (L"v" + std::to_wstring(save) + std::wstring(save % 2 ? 0 : 64, L'.')).c_str());
  return 0;
}
