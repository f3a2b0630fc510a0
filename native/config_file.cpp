#include "config_file.h"

#include <windows.h>

#include <fstream>
#include <limits>

#include "platform/host_path.h"
#include "platform/input_file.h"
#include "text_conversion.h"

void CreateConfigFileIfMissing(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, "{}", 2, &written, nullptr);
  CloseHandle(file);
}

ConfigFileContent ReadConfigFile(const std::string& ansiPath) {
  // Only a file is read: a folder would not open on Windows, a FIFO would
  // wait for a writer for ever.
  std::ifstream in = platform::OpenInputFile(platform::HostPath(ansiPath), std::ios::binary);
  if (!in.is_open()) return {};
  // Writing, copying and comparing a document recurse once per level: one
  // nested deeper than the bound would overflow a thread's stack later, so
  // it is no settings document. The parse itself needs no stack per level.
  bool tooDeep = false;
  const auto depthBound = [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    const bool opens =
        event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
    if (opens && depth >= kConfigMaxDepth) tooDeep = true;
    return !tooDeep;
  };
  nlohmann::json document =
      nlohmann::json::parse(in, depthBound, /*allow_exceptions=*/false, /*ignore_comments=*/false);
  if (tooDeep || document.is_discarded() || !document.is_object()) return {true, std::nullopt};
  return {true, std::move(document)};
}

namespace {

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool whole = bytes.size() <= std::numeric_limits<DWORD>::max() &&
                     WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                     written == bytes.size() && FlushFileBuffers(file);
  CloseHandle(file);
  return whole;
}

// The file a rewrite replaces: the one at the end of the links that `path`
// may be (a rename over a link would replace the link itself). A link whose
// file is missing gets it, as an open through the link makes it; `created`
// says so. A name that does not open as a file is replaced itself.
std::wstring FileToReplace(const std::wstring& path, bool& created) {
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  const bool made = GetLastError() != ERROR_ALREADY_EXISTS;
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = 0;
  for (;;) {
    length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length < final.size()) break;
    final.resize(length);
  }
  CloseHandle(file);
  if (length == 0) return path;
  created = made;
  final.resize(length);
  return final;
}

}  // namespace

bool WriteConfigFile(const std::string& ansiPath, const nlohmann::json& document) {
  if (ansiPath.empty()) return false;
  const std::string text = CompactJson(document);
  bool created = false;
  const std::wstring path = FileToReplace(AnsiToWString(ansiPath), created);
  const std::wstring temporary = path + L".tmp";
  if (WriteWholeFile(temporary, text) && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
    return true;
  DeleteFileW(temporary.c_str());
  if (created) DeleteFileW(path.c_str());
  return false;
}

std::string ConfigBackupPath(const std::string& ansiPath) { return ansiPath + ".bak"; }

bool BackUpConfigFile(const std::string& ansiPath) {
  return CopyFileW(AnsiToWString(ansiPath).c_str(), AnsiToWString(ConfigBackupPath(ansiPath)).c_str(), FALSE);
}

std::string CompactJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}
