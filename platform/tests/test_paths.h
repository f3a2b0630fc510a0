// Where the tests find themselves and make scratch folders, in Windows form.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/host_path.h"

namespace test {

inline std::wstring ProgramFolder() {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring path(buf, n);
  return path.substr(0, path.find_last_of(L'\\'));
}

// A fresh folder beside the test program, removed when the object goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::wstring& name) : path_(ProgramFolder() + L"\\" + name) {
    std::filesystem::remove_all(platform::HostPath(path_));
    std::filesystem::create_directories(platform::HostPath(path_));
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(platform::HostPath(path_), ignored);
  }
  const std::wstring& Path() const { return path_; }
  std::wstring operator/(const std::wstring& leaf) const { return path_ + L"\\" + leaf; }

 private:
  std::wstring path_;
};

}  // namespace test
