#include "config_file.h"

#include <windows.h>
#include <aclapi.h>

#include <limits>
#include <memory>
#include <mutex>
#include <optional>

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A rename that another open holds back is tried again for half a second.
constexpr DWORD kHeldForMs = 500;
constexpr DWORD kHeldRetryMs = 10;

// One save at a time in the process (both objects): each has its one name.
std::mutex g_saves;

std::wstring TemporaryBeside(const std::wstring& file) {
  return file + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
}

bool WriteAll(HANDLE file, const std::string& bytes) {
  DWORD written = 0;
  return bytes.size() <= std::numeric_limits<DWORD>::max() &&
         WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

// A symbolic link, or another name that leads elsewhere.
bool IsLink(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
}

// The file an open handle holds: the end of the links its name went through.
std::optional<std::wstring> FinalName(HANDLE file) {
  std::wstring name(MAX_PATH, L'\0');
  for (DWORD length;; name.resize(length)) {
    length = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < name.size()) return name.substr(0, length);
  }
}

bool FolderExists(const std::wstring& file) {
  const auto slash = file.find_last_of(L'\\');
  const std::wstring folder = slash == 0 || slash == std::wstring::npos ? L"\\" : file.substr(0, slash);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct LocalFreed {
  void operator()(void* memory) const { LocalFree(memory); }
};

// What the text takes from the file it replaces: the file's name at the end
// of its links, its attributes and the access list it has of its own.
struct FileToReplace {
  std::wstring name;
  DWORD attributes = 0;
  std::unique_ptr<void, LocalFreed> descriptor;
  PACL dacl = nullptr;
  SECURITY_INFORMATION daclKind = DACL_SECURITY_INFORMATION;
};

// Nothing, with the open's error, where no file opens by `path`.
std::optional<FileToReplace> OpenToReplace(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  FileToReplace found{IsLink(path) ? FinalName(file).value_or(path) : path, 0, nullptr, nullptr,
                      DACL_SECURITY_INFORMATION};
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD read =
      GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &found.dacl, nullptr, &descriptor);
  CloseHandle(file);
  if (read != ERROR_SUCCESS) {
    SetLastError(read);
    return std::nullopt;
  }
  found.descriptor.reset(descriptor);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;  // a list that inherits nothing from the folder stays so
  if (GetSecurityDescriptorControl(descriptor, &control, &revision))
    found.daclKind |= (control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                                     : UNPROTECTED_DACL_SECURITY_INFORMATION;
  // A read-only file refuses the rename anyway; the temporary stays removable.
  const DWORD attributes = GetFileAttributesW(found.name.c_str());
  found.attributes = attributes == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_NORMAL
                                                           : attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  return found;
}

enum class Made { Whole, NotHere, Failed };

// The whole text, flushed, in the temporary `name`, with the security and
// attributes of `like` if any; NotHere where none can be made for want of
// rights or as its name is too long. One that an earlier save of the process
// could not remove is used again.
Made WriteTemporary(const std::wstring& name, const std::string& text, const FileToReplace* like) {
  const auto create = [&](DWORD disposition) {
    return CreateFileW(name.c_str(), GENERIC_WRITE | WRITE_DAC, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  };
  HANDLE handle = create(CREATE_NEW);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) handle = create(TRUNCATE_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const bool notHere = error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE ||
                         (error == ERROR_PATH_NOT_FOUND && FolderExists(name));
    return notHere ? Made::NotHere : Made::Failed;
  }
  bool whole = WriteAll(handle, text) && FlushFileBuffers(handle) &&
               (!like || SetSecurityInfo(handle, SE_FILE_OBJECT, like->daclKind, nullptr, nullptr, like->dacl,
                                         nullptr) == ERROR_SUCCESS);
  CloseHandle(handle);
  whole = whole && (!like || SetFileAttributesW(name.c_str(), like->attributes));
  if (!whole) DeleteFileW(name.c_str());
  return whole ? Made::Whole : Made::Failed;
}

enum class Renamed { Done, Held, Failed };

// The temporary takes the file's place in one rename, tried again while
// another open holds the file (a rename refused for rights looks the same).
Renamed ReplaceByTemporary(const std::wstring& temporary, const std::wstring& file) {
  for (const DWORD start = GetTickCount();;) {
    if (MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return Renamed::Done;
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return Renamed::Failed;
    if (GetTickCount() - start >= kHeldForMs) return Renamed::Held;
    Sleep(kHeldRetryMs);
  }
}

enum class InPlace { Written, Untouched, Damaged };

// The file's own content replaced, no other open writing it meanwhile. Room
// for a longer text is made before the first byte changes (the end of file
// set at the new length, which a full disk refuses with nothing changed).
InPlace WriteInPlace(const std::wstring& file, const std::string& text) {
  HANDLE handle =
      CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return InPlace::Untouched;
  LARGE_INTEGER size{}, length{}, start{};
  length.QuadPart = static_cast<LONGLONG>(text.size());
  const bool room = GetFileSizeEx(handle, &size) &&
                    (size.QuadPart >= length.QuadPart ||
                     (SetFilePointerEx(handle, length, nullptr, FILE_BEGIN) && SetEndOfFile(handle)));
  const bool written = room && SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) && WriteAll(handle, text) &&
                       SetEndOfFile(handle) && FlushFileBuffers(handle);
  CloseHandle(handle);
  return written ? InPlace::Written : room ? InPlace::Damaged : InPlace::Untouched;
}

enum class Created { Done, Taken, Failed };

// A dangling link's file, made through it; written only if this open made it.
Created CreateThroughLink(const std::wstring& link, const std::string& text) {
  HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Created::Failed;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(handle);
    return Created::Taken;
  }
  const bool whole = WriteAll(handle, text) && FlushFileBuffers(handle);
  const std::wstring made = whole ? std::wstring() : FinalName(handle).value_or(link);
  CloseHandle(handle);
  if (!whole) DeleteFileW(made.c_str());
  return whole ? Created::Done : Created::Failed;
}

// The text whole in a temporary that then takes the name `path`: with no
// flags replacing nothing, so no other open meets the file before it is
// whole; Taken where something has the name.
Created ByTemporary(const std::wstring& path, const std::string& text, DWORD flags) {
  const std::wstring temporary = TemporaryBeside(path);
  if (WriteTemporary(temporary, text, nullptr) != Made::Whole) return Created::Failed;
  if (MoveFileExW(temporary.c_str(), path.c_str(), flags)) return Created::Done;
  const DWORD error = GetLastError();
  DeleteFileW(temporary.c_str());
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Created::Taken : Created::Failed;
}

Created Create(const std::wstring& path, const std::string& text) {
  return IsLink(path) ? CreateThroughLink(path, text) : ByTemporary(path, text, 0);
}

// Replaces the file at `path` with `text`, or makes it. No copy of the text
// is removed while the file does not hold it.
bool Save(const std::wstring& path, const std::string& text) {
  std::lock_guard saves(g_saves);
  std::optional<FileToReplace> file = OpenToReplace(path);
  if (!file) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
    switch (Create(path, text)) {
      case Created::Done: return true;
      // A link into a missing folder is replaced itself.
      case Created::Failed:
        return IsLink(path) && ByTemporary(path, text, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == Created::Done;
      case Created::Taken: break;  // made meanwhile: replaced as any other
    }
    if (!(file = OpenToReplace(path))) return false;
  }
  const std::wstring temporary = TemporaryBeside(file->name);
  switch (WriteTemporary(temporary, text, &*file)) {
    case Made::NotHere: return WriteInPlace(file->name, text) == InPlace::Written;
    case Made::Failed: return false;
    case Made::Whole: break;
  }
  switch (ReplaceByTemporary(temporary, file->name)) {
    case Renamed::Done: return true;
    case Renamed::Failed: DeleteFileW(temporary.c_str()); return false;
    case Renamed::Held: break;
  }
  const InPlace written = WriteInPlace(file->name, text);
  // Kept where the file is no longer the old text and not yet the new one.
  if (written != InPlace::Damaged) DeleteFileW(temporary.c_str());
  return written == InPlace::Written;
}

// Read sharing reading, writing and deleting, so it holds back no save. Only
// a file opens: not a folder, nor a FIFO, which would wait for ever.
struct FileBytes {
  bool opened = false;
  std::optional<std::string> whole;  // nothing where a read failed
};

FileBytes ReadShared(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  BOOL read;
  while ((read = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return {true, read ? std::optional(std::move(bytes)) : std::nullopt};
}

}  // namespace

void CreateConfigFileIfMissing(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  std::lock_guard saves(g_saves);
  Create(path, "{}");
}

ConfigFileContent ReadConfigFile(const std::wstring& path) {
  const FileBytes bytes = ReadShared(path);
  if (!bytes.whole) return {bytes.opened, std::nullopt};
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
      nlohmann::json::parse(*bytes.whole, depthBound, /*allow_exceptions=*/false, /*ignore_comments=*/false);
  if (tooDeep || document.is_discarded() || !document.is_object()) return {true, std::nullopt};
  return {true, std::move(document)};
}

bool WriteConfigFile(const std::wstring& path, const nlohmann::json& document) {
  return !path.empty() && Save(path, CompactJson(document));
}

std::wstring ConfigBackupPath(const std::wstring& path) { return path + L".bak"; }

bool BackUpConfigFile(const std::wstring& path) {
  const FileBytes bytes = ReadShared(path);
  return bytes.whole && Save(ConfigBackupPath(path), *bytes.whole);
}

std::string CompactJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}
