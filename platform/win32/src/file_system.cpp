// Calls that work on files and folders by name.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <string>

#include "file_info.h"
#include "file_object.h"
#include "host_io.h"
#include "injected_fault.h"

namespace {

using winapi::Fail;
using winapi::WideArg;

std::string FileNameOf(const std::string& host) { return host.substr(host.find_last_of('/') + 1); }

// A symbolic link itself, not what it leads to, when `followLinks` is false.
bool StatOrFail(const std::string& host, struct stat& st, bool followLinks = true) {
  if ((followLinks ? stat(host.c_str(), &st) : lstat(host.c_str(), &st)) == 0) return true;
  SetLastError(winapi::ErrorFromErrno(errno, host));
  return false;
}

// Copies a file's content, read-only attribute and last write time onto an
// open destination.
bool CopyContent(int from, int to, const struct stat& source) {
  char buf[64 * 1024];
  for (;;) {
    const ssize_t got = read(from, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    if (!winapi::WriteAll(to, buf, static_cast<std::size_t>(got))) return false;
  }
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  futimens(to, times);
  fchmod(to, source.st_mode & 07777);
  return true;
}

// Whether the file at `host` may be deleted by a rename or replace over it:
// every open of it shares deleting.
bool SupersedingAllowed(const std::string& host) {
  return winapi::SharingAllows(host, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

// What Windows answers for a name: a symbolic link answers for itself, a
// reparse point of no size that is a folder where it leads to one (a
// dangling link counts as a link to a file), never read-only.
bool NameInfo(const std::string& host, struct stat& st, DWORD& attributes) {
  if (!StatOrFail(host, st, false)) return false;
  const bool link = S_ISLNK(st.st_mode);
  if (link) {
    struct stat target;
    st.st_mode = (stat(host.c_str(), &target) == 0 && S_ISDIR(target.st_mode) ? S_IFDIR : S_IFREG) | 0777;
    st.st_size = 0;
  }
  attributes = winapi::AttributesOf(st, FileNameOf(host)) | (link ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
  return true;
}

}  // namespace

extern "C" DWORD WINAPI GetFileAttributesW(LPCWSTR fileName) {
  const auto host = winapi::HostFileName(fileName);
  struct stat st;
  DWORD attributes = 0;
  if (!host || !NameInfo(*host, st, attributes)) return INVALID_FILE_ATTRIBUTES;
  // An answer that another process has made stale (the file made or removed
  // since).
  if (const auto error = winapi::InjectedCode<DWORD>("kernel32.GetFileAttributesW", ERROR_FILE_NOT_FOUND))
    return Fail(*error, INVALID_FILE_ATTRIBUTES);
  return attributes;
}

extern "C" DWORD WINAPI GetFileAttributesA(LPCSTR fileName) { return GetFileAttributesW(WideArg(fileName).get()); }

extern "C" BOOL WINAPI SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
  const auto host = winapi::HostFileName(fileName);
  struct stat st;
  if (!host || !StatOrFail(*host, st)) return FALSE;
  if (S_ISDIR(st.st_mode) || (attributes & FILE_ATTRIBUTE_READONLY) == winapi::IsReadOnly(st)) return TRUE;
  const mode_t writable = S_IWUSR | S_IWGRP | S_IWOTH;
  const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? st.st_mode & ~writable : st.st_mode | S_IWUSR;
  if (chmod(host->c_str(), mode & 07777) != 0) return Fail(winapi::ErrorFromErrno(errno, *host), FALSE);
  return TRUE;
}

extern "C" BOOL WINAPI GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  if (level != GetFileExInfoStandard || !information) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const auto host = winapi::HostFileName(fileName);
  struct stat st;
  DWORD attributes = 0;
  if (!host || !NameInfo(*host, st, attributes)) return FALSE;
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
  data->dwFileAttributes = attributes;
  data->ftCreationTime = winapi::FileTimeOf(st.st_ctim);
  data->ftLastAccessTime = winapi::FileTimeOf(st.st_atim);
  data->ftLastWriteTime = winapi::FileTimeOf(st.st_mtim);
  const auto size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  return TRUE;
}

extern "C" BOOL WINAPI GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  return GetFileAttributesExW(WideArg(fileName).get(), level, information);
}

extern "C" BOOL WINAPI DeleteFileW(LPCWSTR fileName) {
  const auto host = winapi::HostFileName(fileName);
  struct stat st;
  // A symbolic link goes itself, dangling or not, and never what it leads to.
  if (!host || !StatOrFail(*host, st, false)) return FALSE;
  const bool link = S_ISLNK(st.st_mode);
  if ((!link && (S_ISDIR(st.st_mode) || winapi::IsReadOnly(st))) || !winapi::FolderTakesNames(*host))
    return Fail(ERROR_ACCESS_DENIED, FALSE);
  // A delete refused for a reason the layer does not model (a folder's
  // security that lets users make files but not delete them).
  if (const auto effect = sim::World::Get().TheFaults().Hit("kernel32.DeleteFileW"))
    return Fail(winapi::CodeOfEffect<DWORD>(*effect, ERROR_ACCESS_DENIED), FALSE);
  const auto sharing = winapi::LockSharing();
  if (!link && !winapi::SharingAllows(*host, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) return FALSE;
  if (unlink(host->c_str()) != 0) return Fail(winapi::ErrorFromErrno(errno, *host), FALSE);
  return TRUE;
}

extern "C" BOOL WINAPI DeleteFileA(LPCSTR fileName) { return DeleteFileW(WideArg(fileName).get()); }

extern "C" BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  const auto host = winapi::HostFileName(path);
  if (!host || !winapi::FolderTakesNames(*host)) return FALSE;
  if (mkdir(host->c_str(), 0777) != 0)
    return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : winapi::ErrorFromErrno(errno, *host), FALSE);
  return TRUE;
}

extern "C" BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes) {
  return CreateDirectoryW(WideArg(path).get(), attributes);
}

extern "C" BOOL WINAPI RemoveDirectoryW(LPCWSTR path) {
  const auto host = winapi::HostFileName(path);
  struct stat st;
  if (!host || !StatOrFail(*host, st)) return FALSE;
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY, FALSE);
  if (!winapi::FolderTakesNames(*host)) return FALSE;
  if (rmdir(host->c_str()) != 0) return Fail(winapi::ErrorFromErrno(errno, *host), FALSE);
  return TRUE;
}

extern "C" BOOL WINAPI RemoveDirectoryA(LPCSTR path) { return RemoveDirectoryW(WideArg(path).get()); }

extern "C" BOOL WINAPI CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
  // Through CreateFile, so the copy meets the same sharing and error rules.
  HANDLE source = CreateFileW(existingFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (source == INVALID_HANDLE_VALUE) return FALSE;
  const auto from = winapi::HandleAs<winapi::FileObject>(source);
  struct stat st;
  fstat(from->Fd(), &st);
  HANDLE target = CreateFileW(newFileName, GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (target == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    CloseHandle(source);
    return Fail(error, FALSE);
  }
  const bool copied = CopyContent(from->Fd(), winapi::HandleAs<winapi::FileObject>(target)->Fd(), st);
  const DWORD error = winapi::ErrorFromErrno(errno);
  CloseHandle(target);
  CloseHandle(source);
  if (!copied) return Fail(error, FALSE);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL WINAPI CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists) {
  return CopyFileW(WideArg(existingFileName).get(), WideArg(newFileName).get(), failIfExists);
}

namespace {

// Makes a rename in the folder of `hostPath` durable: the folder is flushed.
void FlushFolderOf(const std::string& hostPath) {
  const auto slash = hostPath.find_last_of('/');
  const std::string folder = slash == 0 || slash == std::string::npos ? "/" : hostPath.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// One rename (ERROR_NOT_SAME_DEVICE to another file system). The sharing
// checks and the rename are one step against any open.
BOOL Rename(const std::string& from, const std::string& to, bool replace) {
  const auto sharing = winapi::LockSharing();
  if (!winapi::SharingAllows(from, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) return FALSE;
  if (!winapi::FolderTakesNames(from) || !winapi::FolderTakesNames(to)) return FALSE;
  // A move refused for a reason the layer does not model (a number is the
  // error, any other effect ERROR_ACCESS_DENIED): nothing moves.
  if (const auto effect = sim::World::Get().TheFaults().Hit("kernel32.MoveFileExW"))
    return Fail(winapi::CodeOfEffect<DWORD>(*effect, ERROR_ACCESS_DENIED), FALSE);
  struct stat existing;
  if (replace && stat(to.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode) || winapi::IsReadOnly(existing)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    // The file replaced is deleted: an open of it that does not share
    // deleting keeps it, and Windows answers so.
    if (!SupersedingAllowed(to)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  }
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), replace ? 0 : RENAME_NOREPLACE) == 0) return TRUE;
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS, FALSE);
  return Fail(winapi::ErrorFromErrno(errno, to), FALSE);
}

}  // namespace

extern "C" BOOL WINAPI MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
  const auto from = winapi::HostFileName(existingFileName);
  struct stat st;
  if (!from || !StatOrFail(*from, st)) return FALSE;
  const auto to = winapi::HostFileName(newFileName);
  if (!to) return FALSE;
  const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
  if (Rename(*from, *to, replace)) {
    if (flags & MOVEFILE_WRITE_THROUGH) FlushFolderOf(*to);
    return TRUE;
  }
  if (GetLastError() != ERROR_NOT_SAME_DEVICE || !(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(st.st_mode)) return FALSE;
  // Another file system: copy, then remove the original, as Windows does.
  return CopyFileW(existingFileName, newFileName, !replace) && DeleteFileW(existingFileName);
}

extern "C" BOOL WINAPI MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
  return MoveFileExW(WideArg(existingFileName).get(), WideArg(newFileName).get(), flags);
}

extern "C" BOOL WINAPI MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName) {
  return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

extern "C" BOOL WINAPI MoveFileA(LPCSTR existingFileName, LPCSTR newFileName) {
  return MoveFileExA(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

extern "C" DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  return winapi::CopyOrSizeNeeded<wchar_t>(winapi::CurrentDirectory(), buffer, size);
}

extern "C" DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  return winapi::CopyOrSizeNeeded<char>(winapi::Narrow(winapi::CurrentDirectory()), buffer, size);
}

extern "C" BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path) {
  const auto host = winapi::HostFileName(path);
  struct stat st;
  if (!host || !StatOrFail(*host, st)) return FALSE;
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY, FALSE);
  if (chdir(host->c_str()) != 0) return Fail(winapi::ErrorFromErrno(errno, *host), FALSE);
  return TRUE;
}

extern "C" BOOL WINAPI SetCurrentDirectoryA(LPCSTR path) { return SetCurrentDirectoryW(WideArg(path).get()); }

namespace {
template <typename Char>
DWORD CopyFullPath(const std::basic_string<Char>& full, DWORD size, Char* buffer, Char** filePart) {
  const DWORD result = winapi::CopyOrSizeNeeded<Char>(full, buffer, size);
  if (filePart && result < size) {
    // The last name, or none when the path ends with a separator.
    const auto slash = full.find_last_of(Char('\\'));
    *filePart = slash + 1 == full.size() ? nullptr : buffer + slash + 1;
  }
  return result;
}
}  // namespace

extern "C" DWORD WINAPI GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart) {
  if (!fileName) return Fail(ERROR_INVALID_PARAMETER, DWORD{0});
  if (!*fileName) return Fail(ERROR_INVALID_NAME, DWORD{0});
  return CopyFullPath(winapi::FullPathOf(fileName), size, buffer, filePart);
}

extern "C" DWORD WINAPI GetFullPathNameA(LPCSTR fileName, DWORD size, LPSTR buffer, LPSTR* filePart) {
  if (!fileName) return Fail(ERROR_INVALID_PARAMETER, DWORD{0});
  if (!*fileName) return Fail(ERROR_INVALID_NAME, DWORD{0});
  return CopyFullPath(winapi::Narrow(winapi::FullPathOf(winapi::Widen(fileName))), size, buffer, filePart);
}

namespace {
// TMP, then TEMP, as Windows looks; the host's TMPDIR or /tmp after that.
// Always ends with a backslash.
std::wstring TempPath() {
  std::wstring path;
  for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
    if (const char* value = std::getenv(name); value && *value) {
      path = value[0] == '/' ? winapi::WindowsPathOf(value) : winapi::FullPathOf(winapi::Widen(value));
      break;
    }
  }
  if (path.empty()) path = L"Z:\\tmp";
  if (!path.ends_with(L'\\')) path += L'\\';
  return path;
}
}  // namespace

extern "C" DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) {
  return winapi::CopyOrSizeNeeded<wchar_t>(TempPath(), buffer, size);
}

extern "C" DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer) {
  return winapi::CopyOrSizeNeeded<char>(winapi::Narrow(TempPath()), buffer, size);
}
