#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "layer.h"
#include "platform/host_path.h"

namespace winapi {

namespace {

bool Exists(const std::string& hostPath) {
  struct stat st;
  return lstat(hostPath.c_str(), &st) == 0;
}

// Appends to the folder `path` the entry that `name` names, matched as
// written first and then without regard to case; the name as written when
// there is none. Names that differ only in case may lie side by side on the
// host: when several match, none is taken, so a path never names a file
// other than the one meant. Every file call resolves its path: the path
// grows in place.
void ResolveComponent(std::string& path, std::string_view name) {
  const std::size_t folderSize = path.size();  // "/" or "/a/b"
  if (folderSize > 1) path += '/';
  const std::size_t leaf = path.size();
  path += name;
  if (Exists(path)) return;
  const std::string folder = folderSize > 1 ? path.substr(0, folderSize) : std::string("/");
  if (DIR* d = opendir(folder.c_str())) {
    const std::wstring wanted = Widen(name);
    std::string found;
    int matches = 0;
    while (dirent* e = readdir(d)) {
      if (SameIgnoringCase(Widen(e->d_name), wanted) && ++matches == 1) found = e->d_name;
    }
    closedir(d);
    if (matches == 1) {
      path.resize(leaf);
      path += found;
    }
  }
}

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

std::vector<std::wstring_view> SplitComponents(std::wstring_view path) {
  // Every file call splits its path: one allocation for the list.
  std::vector<std::wstring_view> parts;
  parts.reserve(static_cast<std::size_t>(std::count(path.begin(), path.end(), L'\\')) + 1);
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(L'\\', start);
    if (end == std::wstring_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::wstring CurrentDirectory() {
  std::vector<char> buf(4096);
  if (!getcwd(buf.data(), buf.size())) return L"Z:\\";
  return WindowsPathOf(buf.data());
}

std::wstring FullPathOf(std::wstring_view input) {
  std::wstring path(input);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  if (path.starts_with(L"\\\\?\\")) return path;

  // Split off the root ("Z:" or "\\server\share") and make the rest absolute.
  std::wstring root, rest;
  if (path.starts_with(L"\\\\")) {
    const auto server = path.find(L'\\', 2);
    const auto share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
    root = path.substr(0, share);
    rest = share == std::wstring::npos ? L"" : path.substr(share);
  } else if (path.size() >= 2 && path[1] == L':' && IsDriveLetter(path[0])) {
    root = path.substr(0, 2);
    rest = path.substr(2);
    // Only a path relative to the drive's current folder needs it.
    if (!rest.starts_with(L'\\')) {
      const std::wstring cwd = CurrentDirectory();
      if (UpperCase(path[0]) == UpperCase(cwd[0])) rest = cwd.substr(2) + L"\\" + rest;
    }
  } else {
    const std::wstring cwd = CurrentDirectory();
    root = cwd.substr(0, 2);
    rest = path.starts_with(L'\\') ? path : cwd.substr(2) + L"\\" + path;
  }

  const bool endsInSeparator = rest.ends_with(L'\\');
  // The names are kept in the list they were split into, as far as they go.
  std::vector<std::wstring_view> parts = SplitComponents(rest);
  std::size_t kept = 0;
  for (std::wstring_view part : parts) {
    if (part == L".") continue;
    if (part == L"..") {
      if (kept > 0) --kept;
      continue;
    }
    // A name in the middle loses one trailing dot.
    if (part.back() == L'.' && part.find_first_not_of(L'.') != std::wstring_view::npos) part.remove_suffix(1);
    parts[kept++] = part;
  }
  parts.resize(kept);
  // The last name loses all its trailing dots and blanks.
  if (!endsInSeparator && !parts.empty()) {
    auto& last = parts.back();
    const auto lastKept = last.find_last_not_of(L". ");
    last = last.substr(0, lastKept == std::wstring_view::npos ? 0 : lastKept + 1);
    if (last.empty()) parts.pop_back();
  }

  std::wstring full;
  full.reserve(root.size() + rest.size() + 1);
  full = root;
  for (const auto part : parts) {
    full += L'\\';
    full += part;
  }
  const bool isShare = root.starts_with(L"\\\\");
  if (parts.empty() ? !isShare : endsInSeparator) full += L"\\";
  return full;
}

std::string HostPathOf(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\")) path.remove_prefix(4);
  if (path.empty()) return {};
  const std::wstring full = FullPathOf(path);
  if (full.size() < 3 || full[1] != L':' || UpperCase(full[0]) != L'Z') return {};  // other drives, shares, devices

  // Most paths name what is there as written: one look at the whole path
  // then answers for every name in it. No byte of UTF-8 but a backslash's
  // own is 0x5C.
  std::wstring_view written = std::wstring_view(full).substr(2);  // "\a\b", "\a\" or "\"
  if (written.size() > 1 && written.back() == L'\\') written.remove_suffix(1);
  std::string host = Narrow(written);
  std::replace(host.begin(), host.end(), '\\', '/');
  if (Exists(host)) return host;
  host = "/";
  for (const auto part : SplitComponents(std::wstring_view(full).substr(3))) ResolveComponent(host, Narrow(part));
  return host;
}

std::wstring WindowsPathOf(std::string_view hostPath) {
  std::wstring out = L"Z:";
  std::wstring wide = Widen(hostPath);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  out += wide.empty() ? L"\\" : wide;
  return out;
}

}  // namespace winapi

namespace platform {

std::filesystem::path HostPath(std::wstring_view windowsPath) {
  return winapi::HostPathOf(windowsPath);
}

std::filesystem::path HostPath(std::string_view narrowPath, NarrowPage) {
  return winapi::HostPathOf(winapi::Widen(narrowPath));
}

}  // namespace platform
