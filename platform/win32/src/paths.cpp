#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cwctype>
#include <vector>

#include "layer.h"
#include "platform/host_path.h"

namespace winapi {

namespace {

bool Exists(const std::string& hostPath) {
  struct stat st;
  return lstat(hostPath.c_str(), &st) == 0;
}

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towupper(a[i]) != std::towupper(b[i])) return false;
  return true;
}

// The entry of `dir` that `name` names, matched as written first and then
// without regard to case; the name as written when there is none.
std::string ResolveComponent(const std::string& dir, const std::string& name) {
  const std::string exact = (dir == "/" ? "" : dir) + "/" + name;
  if (Exists(exact)) return exact;
  if (DIR* d = opendir(dir.c_str())) {
    const std::wstring wanted = Widen(name);
    std::string found;
    while (dirent* e = readdir(d)) {
      if (SameIgnoringCase(Widen(e->d_name), wanted)) {
        found = (dir == "/" ? "" : dir) + "/" + e->d_name;
        break;
      }
    }
    closedir(d);
    if (!found.empty()) return found;
  }
  return exact;
}

std::wstring CurrentDirectoryWindows() {
  std::vector<char> buf(4096);
  if (!getcwd(buf.data(), buf.size())) return L"Z:\\";
  return WindowsPathOf(buf.data());
}

}  // namespace

std::string HostPathOf(std::wstring_view input) {
  std::wstring path(input);
  for (auto& c : path)
    if (c == L'/') c = L'\\';
  if (path.starts_with(L"\\\\?\\")) path.erase(0, 4);
  if (path.empty()) return {};
  if (path.starts_with(L"\\\\")) return {};  // shares and devices

  std::wstring rest;
  if (path.size() >= 2 && path[1] == L':') {
    if (std::towupper(path[0]) != L'Z') return {};
    rest = path.substr(2);
    if (rest.empty() || rest[0] != L'\\') rest = CurrentDirectoryWindows().substr(2) + L"\\" + rest;
  } else if (path[0] == L'\\') {
    rest = path;
  } else {
    rest = CurrentDirectoryWindows().substr(2) + L"\\" + path;
  }

  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find(L'\\', start);
    if (end == std::wstring::npos) end = rest.size();
    std::wstring part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == L".") continue;
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    // Windows ignores trailing dots and blanks of a name.
    while (!part.empty() && (part.back() == L'.' || part.back() == L' ')) part.pop_back();
    if (!part.empty()) parts.push_back(part);
  }

  std::string host = "/";
  for (const auto& part : parts) host = ResolveComponent(host, Narrow(part));
  return host;
}

std::wstring WindowsPathOf(std::string_view hostPath) {
  std::wstring out = L"Z:";
  std::wstring wide = Widen(hostPath);
  for (auto& c : wide)
    if (c == L'/') c = L'\\';
  out += wide.empty() ? L"\\" : wide;
  return out;
}

}  // namespace winapi

namespace platform {

std::filesystem::path HostPath(std::wstring_view windowsPath) {
  return winapi::HostPathOf(windowsPath);
}

std::filesystem::path HostPath(std::string_view ansiPath) {
  return winapi::HostPathOf(winapi::Widen(ansiPath));
}

}  // namespace platform
