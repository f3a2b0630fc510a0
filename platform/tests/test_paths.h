// Where the tests find themselves and make scratch folders, in Windows form.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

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

// The "\\?\" form of a full path, which Windows' calls (and our layer's)
// take past MAX_PATH.
inline std::wstring LongPath(const std::wstring& path) {
  return path.starts_with(L"\\\\?\\") ? path : L"\\\\?\\" + path;
}

namespace detail {

// Removes a file, a link (never what it leads to) or a folder with all it
// holds, read-only files too; `path` is a LongPath.
inline bool RemoveEntry(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  // A link to a folder goes by RemoveDirectoryW on Windows, by DeleteFileW in
  // our layer.
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return DeleteFileW(path.c_str()) || RemoveDirectoryW(path.c_str());
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring_view name = entry.cFileName;
      if (name != L"." && name != L"..") RemoveEntry(path + L"\\" + entry.cFileName, entry.dwFileAttributes);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  return RemoveDirectoryW(path.c_str());
}

}  // namespace detail

// Removes what is at the full path `path`, a folder with all it holds, at any
// depth: through its LongPath, since the C++ runtime's removal stops at
// MAX_PATH in the Windows build. A search, not GetFileAttributesW, tells
// whether anything is there: where nothing is, no fault point of the layer
// counts the call, so a test's rules count its own. True when nothing is left.
inline bool RemoveTree(const std::wstring& path) {
  const std::wstring longPath = LongPath(path);
  WIN32_FIND_DATAW self;
  const HANDLE find = FindFirstFileW(longPath.c_str(), &self);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  FindClose(find);
  return detail::RemoveEntry(longPath, self.dwFileAttributes);
}

// A fresh folder beside the test program, removed when the object goes. What
// an earlier run left there (a folder deeper than MAX_PATH, a file that a
// module the run kept loaded held) goes first.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::wstring& name) : path_(ProgramFolder() + L"\\" + name) {
    if (!RemoveTree(path_)) throw std::runtime_error("cannot remove what is left in " + Ansi(path_));
    std::filesystem::create_directories(platform::HostPath(path_));
  }
  // What stays (a file a module still loaded holds on Windows) goes with the
  // next run's folder of this name.
  ~ScratchFolder() { RemoveTree(path_); }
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
