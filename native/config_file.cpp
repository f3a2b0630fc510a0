#include "config_file.h"

#include <windows.h>

#include <atomic>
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
// Names of a save's own files that a process of the same id left behind are
// passed over, this many at most.
constexpr int kNameAttempts = 100;

bool WriteAll(HANDLE file, const std::string& bytes) {
  DWORD written = 0;
  return bytes.size() <= std::numeric_limits<DWORD>::max() &&
         WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Whether `path` is a symbolic link (or another name that leads elsewhere).
bool IsLink(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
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

// The name of the file that `file`, opened by `path`, holds: `path` itself
// unless it is a link (a replace of a link would replace the link itself).
// Only a link's is asked of the handle: a file that another save moves
// aside to its backup name while the handle is open takes that name.
std::wstring FileReached(const std::wstring& path, HANDLE file) {
  if (!IsLink(path)) return path;
  return FinalName(file).value_or(path);
}

// The file a rewrite replaces, when there is one.
std::optional<std::wstring> ExistingFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::wstring name = FileReached(path, file);
  CloseHandle(file);
  return name;
}

// Makes the file through the name `path` (a link whose file is missing) and
// writes the whole text, or removes what it made. It exists, empty and shared
// with no other open, for its one write.
bool WriteNewFile(const std::wstring& path, const std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool whole = WriteAll(file, text) && FlushFileBuffers(file);
  const std::wstring made = whole ? std::wstring() : FileReached(path, file);
  CloseHandle(file);
  if (!whole) DeleteFileW(made.c_str());
  return whole;
}

// The file's own content replaced; its name, security and attributes stay.
// Room for a longer text is made before the first byte changes (the end of
// file set at the new length, which a full disk refuses with nothing
// changed), so a save that fails for want of space leaves the file as it was.
// No other open writes it meanwhile.
bool WriteInPlace(const std::wstring& file, const std::string& text) {
  HANDLE handle =
      CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{}, length{}, start{};
  length.QuadPart = static_cast<LONGLONG>(text.size());
  const bool whole =
      GetFileSizeEx(handle, &size) &&
      (size.QuadPart >= length.QuadPart ||
       (SetFilePointerEx(handle, length, nullptr, FILE_BEGIN) && SetEndOfFile(handle))) &&
      SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) && WriteAll(handle, text) && SetEndOfFile(handle) &&
      FlushFileBuffers(handle);
  CloseHandle(handle);
  return whole;
}

// A save's own names beside `file`, for its temporary and for the file it
// replaces until the replace is done: the process id and a count tell every
// save of every process and object apart.
struct SaveNames {
  std::wstring temporary;
  std::wstring backup;
};

SaveNames NextSaveNames(const std::wstring& file) {
  static std::atomic<unsigned long> saves{0};
  const std::wstring stem =
      file + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++saves);
  return {stem + L".tmp", stem + L".old"};
}

enum class Made { Whole, NoRights, Failed };

// The text whole in a temporary of the save's own beside `file`; a temporary
// that cannot take it all (a full disk) is removed again.
Made WriteTemporary(const std::wstring& file, const std::string& text, SaveNames& names) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    names = NextSaveNames(file);
    HANDLE handle =
        CreateFileW(names.temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS) continue;
      return error == ERROR_ACCESS_DENIED ? Made::NoRights : Made::Failed;
    }
    const bool whole = WriteAll(handle, text) && FlushFileBuffers(handle);
    CloseHandle(handle);
    if (whole) return Made::Whole;
    DeleteFileW(names.temporary.c_str());
    return Made::Failed;
  }
  return Made::Failed;
}

enum class Replaced { Done, Refused, Failed };

// After a replace that failed part way the file may be gone, its old content
// under the backup name and the new text in the temporary: the temporary
// takes the file's place, or else the old file comes back. Either way the
// temporary goes only once the file is whole again.
Replaced AfterPartialReplace(const std::wstring& file, const SaveNames& names) {
  if (!Exists(file)) {
    if (MoveFileExW(names.temporary.c_str(), file.c_str(), 0)) {
      DeleteFileW(names.backup.c_str());
      return Replaced::Done;
    }
    MoveFileExW(names.backup.c_str(), file.c_str(), 0);
  }
  // Kept as the only copies of the text while the file is not there.
  if (!Exists(file)) return Replaced::Failed;
  DeleteFileW(names.backup.c_str());
  return Replaced::Refused;
}

// The temporary takes the place of `file`, with the file's security and
// attributes (ReplaceFileW), the file kept under the backup name until then.
Replaced ReplaceByTemporary(const std::wstring& file, const SaveNames& names) {
  for (int attempt = 1;; ++attempt) {
    if (ReplaceFileW(file.c_str(), names.temporary.c_str(), names.backup.c_str(), 0, nullptr, nullptr)) {
      DeleteFileW(names.backup.c_str());
      return Replaced::Done;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
      return AfterPartialReplace(file, names);
    // Another save has the file under its backup name for a moment: the text
    // takes its place where it is still free, else the replace is tried again.
    const bool away = error == ERROR_FILE_NOT_FOUND;
    if (away && MoveFileExW(names.temporary.c_str(), file.c_str(), 0)) return Replaced::Done;
    // Another open that does not share deleting holds the file: Windows
    // documents the first answer, Wine gives the second.
    const bool held = error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_SHARING_VIOLATION;
    if (!held && !away) return error == ERROR_ACCESS_DENIED ? Replaced::Refused : Replaced::Failed;
    if (attempt == kReplaceAttempts) return Replaced::Refused;
    Sleep(kReplaceRetryMs);
  }
}

// Rewrites the file `file` through a temporary beside it; in place where the
// temporary cannot be made for want of rights, or the replace is refused or
// still held after its retries.
bool RewriteFile(const std::wstring& file, const std::string& text) {
  SaveNames names;
  switch (WriteTemporary(file, text, names)) {
    case Made::NoRights: return WriteInPlace(file, text);
    case Made::Failed: return false;
    case Made::Whole: break;
  }
  const Replaced replaced = ReplaceByTemporary(file, names);
  if (replaced == Replaced::Done) return true;
  if (Exists(file)) DeleteFileW(names.temporary.c_str());
  return replaced == Replaced::Refused && WriteInPlace(file, text);
}

// A name that does not open as a file (a link into a missing folder, a
// folder) is replaced itself.
bool ReplaceName(const std::wstring& path, const std::string& text) {
  SaveNames names;
  if (WriteTemporary(path, text, names) != Made::Whole) return false;
  if (MoveFileExW(names.temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileW(names.temporary.c_str());
  return false;
}

// No file yet: a temporary takes the free name, so no other open meets the
// file before its text is whole. Taken when another save made the file
// meanwhile.
enum class MadeByTemporary { Done, Taken, Failed };

MadeByTemporary MakeByTemporary(const std::wstring& path, const std::string& text) {
  SaveNames names;
  if (WriteTemporary(path, text, names) != Made::Whole) return MadeByTemporary::Failed;
  if (MoveFileExW(names.temporary.c_str(), path.c_str(), 0)) return MadeByTemporary::Done;
  const DWORD error = GetLastError();
  DeleteFileW(names.temporary.c_str());
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? MadeByTemporary::Taken
                                                                      : MadeByTemporary::Failed;
}

}  // namespace

bool WriteConfigFile(const std::wstring& path, const nlohmann::json& document) {
  if (path.empty()) return false;
  const std::string text = CompactJson(document);
  // A file that another save has moved aside for a moment (its replace) is
  // looked for again.
  for (int attempt = 1;; ++attempt) {
    if (const auto file = ExistingFile(path)) return RewriteFile(*file, text);
    // A link whose file is missing gets it as an open through the link
    // makes it; a name that does not open as a file is replaced itself.
    if (attempt == kReplaceAttempts || IsLink(path)) return WriteNewFile(path, text) || ReplaceName(path, text);
    // A file made meanwhile is rewritten, a folder in the way tried again.
    if (Exists(path)) continue;
    switch (MakeByTemporary(path, text)) {
      case MadeByTemporary::Done: return true;
      case MadeByTemporary::Failed: return false;
      case MadeByTemporary::Taken: break;
    }
  }
}

std::wstring ConfigBackupPath(const std::wstring& path) { return path + L".bak"; }

bool BackUpConfigFile(const std::wstring& path) {
  return CopyFileW(path.c_str(), ConfigBackupPath(path).c_str(), FALSE);
}

std::string CompactJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}
