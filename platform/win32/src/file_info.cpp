/*
 * Turns a Windows file name into a host path after refusing characters Windows does not allow in a
 * name, and describes host files in Windows terms: attributes and read-only state come from stat's
 * mode bits, FILETIMEs from stat's times, and the folder check says whether a name may be added or
 * removed beside a file. The functions keep no state. Each failure sets the Windows error through
 * Fail and returns false or nullopt.
 */
#include "file_info.h"

namespace winapi {

std::optional<std::string> HostFileName(LPCWSTR name) {
  if (!name || !*name) return Fail(ERROR_PATH_NOT_FOUND, std::optional<std::string>());
  std::wstring_view text(name);
  if (text.starts_with(L"\\\\?\\")) text.remove_prefix(4);
  // Characters below 32 and <>"|?* are refused. Colons, slashes and backslashes pass, since they
  // are part of paths.
  for (wchar_t c : text)
    if (c < 32 || std::wstring_view(L"<>\"|?*").find(c) != std::wstring_view::npos)
      return Fail(ERROR_INVALID_NAME, std::optional<std::string>());
  std::string host = HostPathOf(name);
  // An empty host path is answered as ERROR_PATH_NOT_FOUND.
  if (host.empty()) return Fail(ERROR_PATH_NOT_FOUND, std::optional<std::string>());
  return host;
}

bool IsReadOnly(const struct stat& st) { return !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)); }

bool FolderTakesNames(const std::string& hostPath) {
  const auto slash = hostPath.find_last_of('/');
  // For example, "/tmp/a" gives "/tmp". "/a", or a path with no slash at all, gives "/".
  const std::string folder = slash == 0 || slash == std::string::npos ? "/" : hostPath.substr(0, slash);
  struct stat st;
  // A missing folder fails the call itself, with its own error.
  if (stat(folder.c_str(), &st) != 0 || !IsReadOnly(st)) return true;
  return Fail(ERROR_ACCESS_DENIED, false);
}

DWORD AttributesOf(const struct stat& st, std::string_view fileName) {
  // A folder is never marked read-only. Any other file is ARCHIVE, plus READONLY when no write bit
  // is set.
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!S_ISDIR(st.st_mode) && IsReadOnly(st)) attributes |= FILE_ATTRIBUTE_READONLY;
  // "." and ".." are never hidden.
  if (fileName.starts_with('.') && fileName != "." && fileName != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes;
}

ULONGLONG FileTimeTicks(const struct timespec& t) {
  // 100 ns ticks since 1601-01-01, the Windows epoch.
  constexpr ULONGLONG kEpochDifference = 11644473600ULL;
  // Seconds are shifted by the gap between the two epochs and scaled to 100 ns. For example,
  // tv_sec 0 and tv_nsec 150 give 11644473600 × 10000000 + 1 = 116444736000000001 ticks.
  return (static_cast<ULONGLONG>(t.tv_sec) + kEpochDifference) * 10000000ULL +
         static_cast<ULONGLONG>(t.tv_nsec) / 100;
}

FILETIME FileTimeOf(const struct timespec& t) {
  const ULONGLONG ticks = FileTimeTicks(t);
  // The low 32 bits go to dwLowDateTime and the high 32 bits to dwHighDateTime.
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace winapi
