// Where the tests find themselves and make scratch folders, in Windows form.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// The ANSI form of a path the tests made (their paths are ASCII).
inline std::string Ansi(const std::wstring& path) { return std::string(path.begin(), path.end()); }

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

// Makes `path` the current directory while the object lives (Windows cannot
// remove a folder that is some process's current directory).
class InDirectory {
 public:
  explicit InDirectory(const std::wstring& path) : previous_(GetCurrentDirectoryW(0, nullptr), L'\0') {
    previous_.resize(GetCurrentDirectoryW(static_cast<DWORD>(previous_.size()), previous_.data()));
    EXPECT_TRUE(SetCurrentDirectoryW(path.c_str()));
  }
  ~InDirectory() { SetCurrentDirectoryW(previous_.c_str()); }

 private:
  std::wstring previous_;
};

// A scratch folder named after the running test, so tests that run side by
// side in separate processes never share one.
class TestFolder : public ScratchFolder {
 public:
  TestFolder() : ScratchFolder(Name()) {}

 private:
  static std::wstring Name() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("scratch-") + info->test_suite_name() + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return std::wstring(name.begin(), name.end());
  }
};

}  // namespace test
