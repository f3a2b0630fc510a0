/*
 * Path helpers for the front end. IsAbsolutePath and JoinPath decide whether a name is kept or put
 * under a folder and normalised by the C runtime's _fullpath. FileExists asks the platform
 * input-file opener. FindFiles lists a folder through _findfirst/_findnext. ModuleFolder finds a
 * module's folder, and the default settings path is built from it.
 */
#include "paths.h"

#include <io.h>
#include <stdlib.h>

#include "platform/host_path.h"
#include "platform/input_file.h"
#include "vendor/isp_records.h"

namespace ispfront {

bool IsAbsolutePath(const std::string& path) {
  // find returns the first match, so "C:\x" gives 1 and counts as absolute, while "ab:\c" gives 2
  // and does not.
  return path.find(":\\") == 1 || path.find("://") == 1 || path.starts_with('/');
}

std::string NormalizePath(const std::string& path) {
  char buffer[4096];
  // _fullpath returns null when it cannot build the form within 4096 characters; the input is then
  // returned as it was.
  return _fullpath(buffer, path.c_str(), sizeof buffer) ? std::string(buffer) : path;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // Folder and name are joined with no separator added, so the folder must end with one, as
  // ModuleFolder's result does: "C:\d\" + "a.bin" gives "C:\d\a.bin".
  return IsAbsolutePath(name) ? name : NormalizePath(folder + name);
}

bool FileExists(const std::string& path) {
  // The names checked here come from the command line, narrowed in the
  // thread's code page.
  return platform::OpenInputFile(platform::HostPath(path, platform::NarrowPage::ThreadAnsi)).is_open();
}

void FindFiles(const std::string& folder, std::vector<std::string>& names, const std::string& suffix) {
  _finddata_t found{};
  const std::intptr_t search = _findfirst((folder + "*" + suffix).c_str(), &found);
  // -1 means nothing matched or the folder is bad: nothing is added, and no handle is open to
  // close.
  if (search == -1) return;
  do {
    names.emplace_back(found.name);
  } while (_findnext(search, &found) == 0);
  _findclose(search);
}

CVxQeString ModuleFolder(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A result equal to the buffer size means the name was cut short. So only n < size proves it
    // fit; otherwise the buffer doubles and the call repeats.
    const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return CVxQeString();
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  // With no backslash, rfind's npos plus one wraps to 0 and the folder is empty.
  return CVxQeString(path.substr(0, path.rfind(L'\\') + 1));
}

CVxQeString FolderPlusName(const CVxQeString& folder, const wchar_t* name) { return folder.Wide() + name; }

CVxQeString SettingFilePathOf(const CVxQeString& folder) { return FolderPlusName(folder, L"IspSetting.ini"); }

std::wstring GetDefaultSettingFilePath(const CVxQeString& folder) {
  const std::wstring path = SettingFilePathOf(folder).Wide();
  // The field also holds the terminator, so the path must be strictly shorter than kIspFieldChars.
  return path.size() < vendor::kIspFieldChars ? path : std::wstring();
}

}  // namespace ispfront
