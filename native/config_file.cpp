#include "config_file.h"

#include <windows.h>
#include <aclapi.h>

#include <limits>
#include <memory>
#include <mutex>
#include <optional>

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

// A step that another's open or rewrite holds back (`heldBack` answers so)
// is made again every 10 ms for half a second: false if still held then.
template <typename Step>
bool UnlessHeldBack(Step heldBack) {
  for (const DWORD start = GetTickCount(); heldBack(); Sleep(10))
    if (GetTickCount() - start >= 500) return false;
  return true;
}

// A symbolic link (dangling or not), or another name that leads elsewhere.
bool IsLink(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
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

struct LocalFreed { void operator()(void* memory) const { LocalFree(memory); } };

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
  FileToReplace found;
  found.name = IsLink(path) ? FinalName(file).value_or(path) : path;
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
// attributes of `like` if any: always a new file, what held the name (a stray
// of this process id, a link) removed first, never opened. NotHere where it
// cannot be made for want of rights, as its name is too long or stays taken.
Made WriteTemporary(const std::wstring& name, const std::string& text, const FileToReplace* like) {
  DeleteFileW(name.c_str());
  HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE | WRITE_DAC, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const bool notHere = error == ERROR_ACCESS_DENIED || error == ERROR_FILE_EXISTS ||
                         error == ERROR_FILENAME_EXCED_RANGE || (error == ERROR_PATH_NOT_FOUND && FolderExists(name));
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

enum class InPlace { Written, Untouched, Damaged };

// The file's own content replaced, no other open writing it meanwhile (one
// that does is waited for), so that it reads as the old text or the new at
// every moment: a longer text gets its room first (NULs, where a parse ends;
// a full disk refuses it with nothing changed), a shorter one is padded with
// blanks to the file's length in its one write, on disk before the end is set.
InPlace WriteInPlace(const std::wstring& file, std::string text) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  UnlessHeldBack([&] {
    handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    return handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
  });
  if (handle == INVALID_HANDLE_VALUE) return InPlace::Untouched;
  LARGE_INTEGER size{}, length{}, start{};
  length.QuadPart = static_cast<LONGLONG>(text.size());
  const bool room = GetFileSizeEx(handle, &size) &&
                    (size.QuadPart >= length.QuadPart ||
                     (SetFilePointerEx(handle, length, nullptr, FILE_BEGIN) && SetEndOfFile(handle)));
  if (room && size.QuadPart > length.QuadPart) text.resize(static_cast<std::size_t>(size.QuadPart), ' ');
  const bool written = room && SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) && WriteAll(handle, text) &&
                       FlushFileBuffers(handle) && SetFilePointerEx(handle, length, nullptr, FILE_BEGIN) &&
                       SetEndOfFile(handle) && FlushFileBuffers(handle);
  CloseHandle(handle);
  return written ? InPlace::Written : room ? InPlace::Damaged : InPlace::Untouched;
}

enum class Created { Done, Taken, Failed };

// The file made by this open (through a dangling link with OPEN_ALWAYS) and
// given the whole text in its one write, unshared meanwhile; Taken where the
// name already leads to a file, which is left as it is.
Created CreateDirectly(const std::wstring& path, const std::string& text, DWORD disposition) {
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS ? Created::Taken : Created::Failed;
  const bool taken = disposition == OPEN_ALWAYS && GetLastError() == ERROR_ALREADY_EXISTS;
  const bool whole = !taken && WriteAll(handle, text) && FlushFileBuffers(handle);
  const std::wstring made = taken || whole ? std::wstring() : FinalName(handle).value_or(path);
  CloseHandle(handle);
  if (!made.empty()) DeleteFileW(made.c_str());
  return taken ? Created::Taken : whole ? Created::Done : Created::Failed;
}

// The text whole in a temporary that then takes the name `path` (with no
// flags replacing nothing, so no open meets the file before it is whole), or
// where none can be made, a new file made directly; Taken where one is there.
Created ByTemporary(const std::wstring& path, const std::string& text, DWORD flags) {
  const std::wstring temporary = TemporaryBeside(path);
  switch (WriteTemporary(temporary, text, nullptr)) {
    case Made::NotHere: return flags ? Created::Failed : CreateDirectly(path, text, CREATE_NEW);
    case Made::Failed: return Created::Failed;
    case Made::Whole: break;
  }
  if (MoveFileExW(temporary.c_str(), path.c_str(), flags)) return Created::Done;
  const DWORD error = GetLastError();
  DeleteFileW(temporary.c_str());
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Created::Taken : Created::Failed;
}

Created Create(const std::wstring& path, const std::string& text) {
  return IsLink(path) ? CreateDirectly(path, text, OPEN_ALWAYS) : ByTemporary(path, text, 0);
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
  // The temporary takes the file's place in one rename, tried again while
  // another open holds the file (a rename refused for rights looks the same).
  bool renamed = false;
  const bool heldBack = !UnlessHeldBack([&] {
    renamed = MoveFileExW(temporary.c_str(), file->name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const DWORD error = renamed ? ERROR_SUCCESS : GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
  });
  if (renamed) return true;
  const InPlace written = heldBack ? WriteInPlace(file->name, text) : InPlace::Untouched;
  // Kept where the file is no longer the old text and not yet the new one.
  if (written != InPlace::Damaged) DeleteFileW(temporary.c_str());
  return written == InPlace::Written;
}

// Writing, copying and comparing a document recurse once per level: one
// nested deeper than the bound would overflow a thread's stack later, so it
// is no settings document. The parse itself needs no stack per level.
std::optional<nlohmann::json> SettingsDocument(const std::string& bytes) {
  bool tooDeep = false;
  const auto depthBound = [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    using Event = nlohmann::json::parse_event_t;
    if ((event == Event::object_start || event == Event::array_start) && depth >= kConfigMaxDepth) tooDeep = true;
    return !tooDeep;
  };
  nlohmann::json document = nlohmann::json::parse(bytes, depthBound, /*allow_exceptions=*/false);
  if (tooDeep || document.is_discarded() || !document.is_object()) return std::nullopt;
  return document;
}

// A read shares reading, writing and deleting, so it holds back no save;
// only a file opens, not a folder, nor a FIFO, which would wait for ever.
// One that meets another's rewrite (a read loop between two writes, an open
// refused while the file is made) is made again, as a held rename is: only
// the same bytes twice in a row, a pause apart, are no document.
struct FileRead { bool opened = false; std::optional<std::string> bytes; std::optional<nlohmann::json> document; };

FileRead ReadSettled(const std::wstring& path) {
  FileRead read;
  UnlessHeldBack([&] {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!(read.opened = file != INVALID_HANDLE_VALUE)) return GetLastError() == ERROR_SHARING_VIOLATION;
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    BOOL whole;
    while ((whole = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    const bool again = whole && !(read.document = SettingsDocument(bytes)) && read.bytes != bytes;
    read.bytes = whole ? std::optional(std::move(bytes)) : std::nullopt;
    return again;
  });
  return read;
}

}  // namespace

void CreateConfigFileIfMissing(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return;
  std::lock_guard saves(g_saves);
  Create(path, "{}");
}

ConfigFileContent ReadConfigFile(const std::wstring& path) {
  FileRead read = ReadSettled(path);
  return {read.opened, std::move(read.document)};
}

bool WriteConfigFile(const std::wstring& path, const nlohmann::json& document) {
  return !path.empty() && Save(path, CompactJson(document));
}

std::wstring ConfigBackupPath(const std::wstring& path) { return path + L".bak"; }

bool BackUpConfigFile(const std::wstring& path) {
  const FileRead read = ReadSettled(path);
  return read.bytes && Save(ConfigBackupPath(path), *read.bytes);
}

std::string CompactJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}
