// CreateFile and the calls on an open file handle.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "file_info.h"
#include "file_object.h"
#include "host_io.h"
#include "injected_fault.h"

namespace {

using winapi::Fail;
using winapi::FileObject;

int OpenFlags(DWORD access, DWORD disposition) {
  const bool read = access & (FILE_READ_DATA | FILE_EXECUTE);
  const bool write = access & (FILE_WRITE_DATA | FILE_APPEND_DATA);
  int flags = O_CLOEXEC | (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY);
  if ((access & FILE_APPEND_DATA) && !(access & FILE_WRITE_DATA)) flags |= O_APPEND;
  switch (disposition) {
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_ALWAYS: return flags | O_CREAT;
    case TRUNCATE_EXISTING: return flags | O_TRUNC;
    default: return flags;
  }
}

// A Windows volume holds files and folders only. A FIFO, socket or device
// node on the host is what a Linux special file on an NTFS volume is to
// Windows: a name it cannot open, refused with ERROR_CANT_ACCESS_FILE.
bool NamesFileOrFolder(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode); }

HANDLE OpenFile(const std::string& host, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  access = winapi::SpecificAccess(access);
  // One at a time, so two opens cannot both pass the sharing check.
  const auto sharing = winapi::LockSharing();
  struct stat st;
  const bool exists = stat(host.c_str(), &st) == 0;
  if (exists) {
    if (disposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
    if (!NamesFileOrFolder(st)) return Fail(ERROR_CANT_ACCESS_FILE, INVALID_HANDLE_VALUE);
    if (S_ISDIR(st.st_mode)) {
      // A folder opens only for its attributes, with backup semantics.
      if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || (disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS))
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
      access &= ~static_cast<DWORD>(FILE_WRITE_DATA | FILE_APPEND_DATA);
      disposition = OPEN_EXISTING;
    }
    const bool replaces = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    // Checked here, not left to the host: the host's root may write anything.
    if (winapi::IsReadOnly(st) && !S_ISDIR(st.st_mode) && (replaces || (access & (FILE_WRITE_DATA | FILE_APPEND_DATA))))
      return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    if (!winapi::SharingAllows(host, access | (replaces ? FILE_WRITE_DATA : 0), share)) return INVALID_HANDLE_VALUE;
  } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
    return Fail(winapi::ErrorFromErrno(ENOENT, host), INVALID_HANDLE_VALUE);
  } else if (!winapi::FolderTakesNames(host)) {
    return INVALID_HANDLE_VALUE;
  }

  const mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  // Without waiting: a FIFO would block the open until a writer came.
  const int fd = open(host.c_str(), OpenFlags(access, disposition) | O_NONBLOCK | O_NOCTTY, mode);
  if (fd < 0) return Fail(winapi::ErrorFromErrno(errno, host), INVALID_HANDLE_VALUE);
  // Checked on what was opened, so a name swapped since the stat is caught.
  if (fstat(fd, &st) != 0 || !NamesFileOrFolder(st)) {
    close(fd);
    return Fail(ERROR_CANT_ACCESS_FILE, INVALID_HANDLE_VALUE);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  HANDLE handle = winapi::AddHandle(
      std::make_shared<FileObject>(fd, true, host, access, share, (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0));
  // Creating over an existing file succeeds and says so.
  SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                       : ERROR_SUCCESS);
  return handle;
}

std::shared_ptr<FileObject> FileOf(HANDLE handle) { return winapi::HandleAs<FileObject>(handle); }

LONGLONG OffsetOf(const OVERLAPPED& overlapped) {
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(overlapped.OffsetHigh) << 32) | overlapped.Offset);
}

// A full disk, injected at "kernel32.disk_full" by every call that would
// make a disk file longer than `size`: the effect is the number of bytes the
// file may still grow by (none for a word). Answers that room, or nothing
// while the disk has room for the growth.
std::optional<off_t> RoomOnFullDisk(off_t size, off_t end) {
  if (end <= size) return std::nullopt;
  const auto effect = sim::World::Get().TheFaults().Hit("kernel32.disk_full");
  if (!effect) return std::nullopt;
  const off_t room = winapi::CodeOfEffect<off_t>(*effect, 0);
  return end - size > room ? std::optional<off_t>(room) : std::nullopt;
}

// The size of a disk file, or nothing for a pipe, terminal or folder.
std::optional<off_t> DiskFileSize(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return st.st_size;
}

}  // namespace

extern "C" HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                                     DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE) {
  if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING)
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  const auto host = winapi::HostFileName(fileName);
  if (!host) return INVALID_HANDLE_VALUE;
  // An open refused for a reason the layer does not model (another
  // program's open of a file that is being created).
  if (const auto error = winapi::InjectedCode<DWORD>("kernel32.CreateFileW", ERROR_SHARING_VIOLATION))
    return Fail(*error, INVALID_HANDLE_VALUE);
  // A path as long as MAX_PATH names nothing, unless it is a \\?\ path.
  if (!std::wstring_view(fileName).starts_with(L"\\\\?\\") && winapi::FullPathOf(fileName).size() >= MAX_PATH)
    return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  return OpenFile(*host, desiredAccess, shareMode, creationDisposition, flagsAndAttributes);
}

extern "C" HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                     LPSECURITY_ATTRIBUTES attributes, DWORD creationDisposition,
                                     DWORD flagsAndAttributes, HANDLE templateFile) {
  return CreateFileW(winapi::WideArg(fileName).get(), desiredAccess, shareMode, attributes, creationDisposition,
                     flagsAndAttributes, templateFile);
}

extern "C" BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                                LPOVERLAPPED overlapped) {
  if (bytesRead) *bytesRead = 0;
  const auto object = FileOf(file);
  if (!object) return FALSE;
  if (!object->CanRead()) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (!buffer && bytesToRead) return Fail(ERROR_NOACCESS, FALSE);
  ssize_t got;
  do {
    got = overlapped ? pread(object->Fd(), buffer, bytesToRead, OffsetOf(*overlapped))
                     : read(object->Fd(), buffer, bytesToRead);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return Fail(errno == EISDIR ? ERROR_INVALID_FUNCTION : winapi::ErrorFromErrno(errno), FALSE);
  if (bytesRead) *bytesRead = static_cast<DWORD>(got);
  if (overlapped) {
    // A synchronous handle moves its file pointer past what was read; reading
    // at the end is an error there.
    lseek(object->Fd(), OffsetOf(*overlapped) + got, SEEK_SET);
    overlapped->Internal = 0;
    overlapped->InternalHigh = static_cast<ULONG_PTR>(got);
    if (got == 0 && bytesToRead) return Fail(ERROR_HANDLE_EOF, FALSE);
  }
  return TRUE;
}

extern "C" BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                                 LPOVERLAPPED overlapped) {
  if (bytesWritten) *bytesWritten = 0;
  const auto object = FileOf(file);
  if (!object) return FALSE;
  if (!object->CanWrite()) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (!buffer && bytesToWrite) return Fail(ERROR_NOACCESS, FALSE);
  // An offset moves the file pointer first, as a synchronous handle does.
  if (overlapped && lseek(object->Fd(), OffsetOf(*overlapped), SEEK_SET) < 0)
    return Fail(winapi::ErrorFromErrno(errno), FALSE);
  // A full disk takes what fits and fails the write, as Windows does.
  DWORD fits = bytesToWrite;
  if (const auto size = DiskFileSize(object->Fd())) {
    const off_t here = (fcntl(object->Fd(), F_GETFL) & O_APPEND) ? *size : lseek(object->Fd(), 0, SEEK_CUR);
    if (const auto room = RoomOnFullDisk(*size, here + bytesToWrite))
      fits = static_cast<DWORD>(std::clamp<off_t>(*size + *room - here, 0, bytesToWrite));
  }
  std::size_t done = 0;
  const bool whole = winapi::WriteAll(object->Fd(), buffer, fits, &done);
  if (bytesWritten) *bytesWritten = static_cast<DWORD>(done);
  if (!whole) return Fail(winapi::ErrorFromErrno(errno), FALSE);
  if (fits < bytesToWrite) return Fail(ERROR_DISK_FULL, FALSE);
  if (overlapped) {
    overlapped->Internal = 0;
    overlapped->InternalHigh = bytesToWrite;
  }
  if (bytesWritten) *bytesWritten = bytesToWrite;
  return TRUE;
}

extern "C" BOOL WINAPI FlushFileBuffers(HANDLE file) {
  const auto object = FileOf(file);
  if (!object) return FALSE;
  // Refused before anything reaches the disk: a test sees the order in which
  // a write and a later change of the file are made durable.
  if (const auto error = winapi::InjectedCode<DWORD>("kernel32.FlushFileBuffers", ERROR_WRITE_FAULT))
    return Fail(*error, FALSE);
  // A terminal or pipe has nothing to flush.
  if (fsync(object->Fd()) != 0 && errno != EINVAL && errno != EROFS) return Fail(winapi::ErrorFromErrno(errno), FALSE);
  return TRUE;
}

extern "C" BOOL WINAPI SetEndOfFile(HANDLE file) {
  const auto object = FileOf(file);
  if (!object) return FALSE;
  if (!object->CanWrite()) return Fail(ERROR_ACCESS_DENIED, FALSE);
  // Refused with nothing changed: the file as a kill at this call leaves it.
  if (const auto error = winapi::InjectedCode<DWORD>("kernel32.SetEndOfFile", ERROR_WRITE_FAULT))
    return Fail(*error, FALSE);
  const off_t here = lseek(object->Fd(), 0, SEEK_CUR);
  if (here < 0) return Fail(winapi::ErrorFromErrno(errno), FALSE);
  // A longer file gets its space now, as on Windows, or stays as it was: the
  // host would make a sparse file that a later write finds no room in.
  const auto size = DiskFileSize(object->Fd());
  if (size && here > *size) {
    if (RoomOnFullDisk(*size, here)) return Fail(ERROR_DISK_FULL, FALSE);
    if (fallocate(object->Fd(), 0, *size, here - *size) == 0) return TRUE;
    if (errno != EOPNOTSUPP) return Fail(winapi::ErrorFromErrno(errno), FALSE);
  }
  if (ftruncate(object->Fd(), here) != 0) return Fail(winapi::ErrorFromErrno(errno), FALSE);
  return TRUE;
}

extern "C" BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPointer,
                                        DWORD moveMethod) {
  const auto object = FileOf(file);
  if (!object) return FALSE;
  if (moveMethod > FILE_END) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const int whence = moveMethod == FILE_BEGIN ? SEEK_SET : moveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  const off_t base = whence == SEEK_SET ? 0 : lseek(object->Fd(), 0, whence);
  if (base < 0) return Fail(winapi::ErrorFromErrno(errno), FALSE);
  if (base + distance.QuadPart < 0) return Fail(ERROR_NEGATIVE_SEEK, FALSE);
  const off_t now = lseek(object->Fd(), base + distance.QuadPart, SEEK_SET);
  if (now < 0) return Fail(winapi::ErrorFromErrno(errno), FALSE);
  if (newPointer) newPointer->QuadPart = now;
  return TRUE;
}

extern "C" DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
  LARGE_INTEGER move, now;
  move.QuadPart = distanceHigh ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                                       static_cast<DWORD>(distance))
                               : distance;
  if (!SetFilePointerEx(file, move, &now, moveMethod)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = now.HighPart;
  // A position whose low half looks like the error value: the caller tells
  // them apart by the last error.
  if (now.LowPart == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
  return now.LowPart;
}

extern "C" BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  const auto object = FileOf(file);
  if (!object) return FALSE;
  if (!size) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  struct stat st;
  if (fstat(object->Fd(), &st) != 0) return Fail(winapi::ErrorFromErrno(errno), FALSE);
  size->QuadPart = st.st_size;
  return TRUE;
}

extern "C" DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size.HighPart);
  if (size.LowPart == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
  return size.LowPart;
}

extern "C" DWORD WINAPI GetFinalPathNameByHandleW(HANDLE file, LPWSTR filePath, DWORD size, DWORD flags) {
  const auto object = FileOf(file);
  if (!object) return 0;
  if (flags & ~static_cast<DWORD>(FILE_NAME_OPENED | VOLUME_NAME_GUID | VOLUME_NAME_NT | VOLUME_NAME_NONE))
    return Fail(ERROR_INVALID_PARAMETER, DWORD{0});
  // Volumes have no GUID or device names here.
  if (flags & (VOLUME_NAME_GUID | VOLUME_NAME_NT)) return Fail(ERROR_NOT_SUPPORTED, DWORD{0});
  if (object->IsStandardStream()) return Fail(ERROR_INVALID_HANDLE, DWORD{0});
  // The name of what the descriptor holds: every link on the way resolved,
  // as Windows names the file it opened through them.
  char host[PATH_MAX + 1];
  const std::string link = "/proc/self/fd/" + std::to_string(object->Fd());
  const ssize_t length = readlink(link.c_str(), host, PATH_MAX);
  if (length <= 0) return Fail(winapi::ErrorFromErrno(errno), DWORD{0});
  std::string_view name(host, static_cast<std::size_t>(length));
  // A file whose name another process has since given to a new file (a
  // replace), or removed, keeps the name it had, as on Windows: the host
  // marks it with a text that was never the file's name.
  constexpr std::string_view kRemoved = " (deleted)";
  struct stat st;
  if (fstat(object->Fd(), &st) == 0 && st.st_nlink == 0 && name.ends_with(kRemoved))
    name.remove_suffix(kRemoved.size());
  const std::wstring path = winapi::WindowsPathOf(name);
  const std::wstring named = (flags & VOLUME_NAME_NONE) ? path.substr(2) : L"\\\\?\\" + path;
  return winapi::CopyOrSizeNeeded<wchar_t>(named, filePath, size);
}

extern "C" DWORD WINAPI GetFileType(HANDLE file) {
  const auto object = FileOf(file);
  struct stat st;
  if (!object || fstat(object->Fd(), &st) != 0) return FILE_TYPE_UNKNOWN;
  SetLastError(ERROR_SUCCESS);
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  return FILE_TYPE_DISK;
}
