// A stand-in for Writer.dll in LumoBridge's tests. It answers as the script
// "fake-writer.json" beside it says and notes each call as one JSON line in
// "fake-writer-calls.jsonl" beside it. Script members, all optional:
//   "monitors": [{"index": n, "name": text or null, "nameHex": bytes}],
//   "count": what Writer_GetMonitors answers (default: the number of monitors),
//   "load": a library that Writer_GetMonitors loads by name first, as
//     NvtI2C.dll's probe loads a graphics driver's (noted, never freed),
//   "progress": [{"percent": 0-255, "text": text or null}],
//   "result": what Writer_UpdateFirmware answers (default 0),
//   "errorMessage": text or null (default "Unknown error").
#define WRITER_API __declspec(dllexport)
#include "writer_api.h"

#include <windows.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_path.h"

namespace {

using nlohmann::json;

std::wstring g_folder;
std::vector<std::string> g_names;
std::string g_errorMessage;

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

std::string ToHex(const char* bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (; bytes && *bytes; ++bytes) {
    const auto b = static_cast<unsigned char>(*bytes);
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

// The name bytes of a scripted monitor; none when the script says null.
std::optional<std::string> NameOf(const json& monitor) {
  if (monitor.contains("nameHex")) return FromHex(monitor["nameHex"]);
  const json name = monitor.value("name", json(""));
  if (name.is_null()) return std::nullopt;
  return name.get<std::string>();
}

const json& Script() {
  static const json script = [] {
    std::ifstream in(platform::HostPath(g_folder + L"\\fake-writer.json"));
    return in ? json::parse(in) : json::object();
  }();
  return script;
}

void Note(const json& call) {
  std::ofstream(platform::HostPath(g_folder + L"\\fake-writer-calls.jsonl"), std::ios::app) << call.dump() << '\n';
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    wchar_t path[MAX_PATH];
    const std::wstring file(path, GetModuleFileNameW(self, path, MAX_PATH));
    g_folder = file.substr(0, file.find_last_of(L'\\'));
  }
  return TRUE;
}

std::int32_t __cdecl Writer_GetMonitors(WriterMonitorInfo* out, std::int32_t capacity) try {
  Note({{"call", "Writer_GetMonitors"}, {"out", out != nullptr}, {"capacity", capacity}});
  if (Script().contains("load")) {
    const std::string name = Script()["load"];
    const bool loaded = LoadLibraryA(name.c_str()) != nullptr;
    Note({{"call", "LoadLibraryA"}, {"name", name}, {"loaded", loaded}});
  }
  const json monitors = Script().value("monitors", json::array());
  g_names.clear();
  g_names.reserve(monitors.size());
  for (std::size_t i = 0; i < monitors.size() && out && static_cast<std::int32_t>(i) < capacity; ++i) {
    const auto name = NameOf(monitors[i]);
    g_names.push_back(name.value_or(""));
    out[i].index = monitors[i].value("index", static_cast<std::int32_t>(i));
    out[i].name = name ? g_names.back().c_str() : nullptr;
  }
  return Script().value("count", static_cast<std::int32_t>(monitors.size()));
} catch (...) {
  return -1;
}

std::int32_t __cdecl Writer_UpdateFirmware(std::int32_t index, const char* firmwarePath,
                                           WriterProgressCallback callback, void* context) try {
  Note({{"call", "Writer_UpdateFirmware"},
        {"index", index},
        {"pathHex", ToHex(firmwarePath)},
        {"callback", callback != nullptr},
        {"context", context != nullptr}});
  for (const json& step : Script().value("progress", json::array())) {
    const json text = step.value("text", json());
    const std::string bytes = text.is_string() ? text.get<std::string>() : "";
    const WriterProgress progress{static_cast<std::uint8_t>(step.value("percent", 0)),
                                  text.is_string() ? bytes.c_str() : nullptr};
    if (callback) callback(&progress, context);
  }
  return Script().value("result", 0);
} catch (...) {
  return -1;
}

#ifndef FAKE_WRITER_WITHOUT_ERROR_MESSAGE
const char* __cdecl Writer_GetErrorMessage(std::int32_t code) try {
  Note({{"call", "Writer_GetErrorMessage"}, {"code", code}});
  const json message = Script().value("errorMessage", json("Unknown error"));
  if (message.is_null()) return nullptr;
  g_errorMessage = message.get<std::string>();
  return g_errorMessage.c_str();
} catch (...) {
  return nullptr;
}
#endif
