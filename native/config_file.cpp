#include "config_file.h"

#include <windows.h>

#include <fstream>
#include <limits>
#include <optional>

#include "platform/host_path.h"
#include "platform/input_file.h"

void CreateConfigFileIfMissing(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, "{}", 2, &written, nullptr);
  CloseHandle(file);
}

ConfigFileContent ReadConfigFile(const std::wstring& path) {
  // Only a file is read: a folder would not open on Windows, a FIFO would
  // wait for a writer for ever.
  std::ifstream in = platform::OpenInputFile(platform::HostPath(std::wstring_view(path)), std::ios::binary);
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

// A replace that another open blocks is tried again for about half a second:
// a reader in another process holds the file for a moment.
constexpr int kReplaceAttempts = 10;
constexpr DWORD kReplaceRetryMs = 50;

bool WriteThrough(HANDLE file, const std::string& bytes) {
  DWORD written = 0;
  return bytes.size() <= std::numeric_limits<DWORD>::max() &&
         WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size() && FlushFileBuffers(file);
}

// The name of the file an open handle holds: the end of the links its name
// went through.
std::optional<std::wstring> FinalName(HANDLE file) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(length);
  }
}

// The file a rewrite replaces, when there is one: the one at the end of the
// links that `path` may be (a replace of a link would replace the link
// itself).
std::optional<std::wstring> ExistingFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<std::wstring> name = FinalName(file);
  CloseHandle(file);
  return name ? name : path;
}

// Makes the file (through the links `path` may be) with the whole text, or
// removes what it made. It shares nothing while it is written, so no other
// open meets it before the text is whole.
bool WriteNewFile(const std::wstring& path, const std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool whole = WriteThrough(file, text);
  const std::wstring made = whole ? std::wstring() : FinalName(file).value_or(path);
  CloseHandle(file);
  if (!whole) DeleteFileW(made.c_str());
  return whole;
}

// The file's own content replaced; its name, security and attributes stay.
// Made again should a failed replace have left it gone, as Windows may
// (ERROR_UNABLE_TO_MOVE_REPLACEMENT).
bool WriteInPlace(const std::wstring& file, const std::string& text) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool whole = SetEndOfFile(handle) && WriteThrough(handle, text);
  CloseHandle(handle);
  return whole;
}

// The text whole in a temporary beside `file`, which then takes its place;
// false, with the temporary gone, when it cannot be made or cannot replace.
bool ReplaceByTemporary(const std::wstring& file, const std::string& text) {
  const std::wstring temporary = file + L".tmp";
  if (!WriteNewFile(temporary, text)) return false;
  for (int attempt = 1;; ++attempt) {
    if (ReplaceFileW(file.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr)) return true;
    // Another open that does not share deleting holds the file: Windows
    // documents the first answer, Wine gives the second.
    const DWORD error = GetLastError();
    const bool held = error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_SHARING_VIOLATION;
    if (!held || attempt == kReplaceAttempts) break;
    Sleep(kReplaceRetryMs);
  }
  DeleteFileW(temporary.c_str());
  return false;
}

// A name that does not open as a file (a link into a missing folder, a
// folder) is replaced itself.
bool ReplaceName(const std::wstring& path, const std::string& text) {
  const std::wstring temporary = path + L".tmp";
  if (WriteNewFile(temporary, text) && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
    return true;
  DeleteFileW(temporary.c_str());
  return false;
}

}  // namespace

bool WriteConfigFile(const std::wstring& path, const nlohmann::json& document) {
  if (path.empty()) return false;
  const std::string text = CompactJson(document);
  if (const auto file = ExistingFile(path)) return ReplaceByTemporary(*file, text) || WriteInPlace(*file, text);
  // No file yet, or a link whose file is missing, which gets it as an open
  // through the link makes it: nothing to keep, so it is made with the text.
  return WriteNewFile(path, text) || ReplaceName(path, text);
}

std::wstring ConfigBackupPath(const std::wstring& path) { return path + L".bak"; }

bool BackUpConfigFile(const std::wstring& path) {
  return CopyFileW(path.c_str(), ConfigBackupPath(path).c_str(), FALSE);
}

std::string CompactJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}
