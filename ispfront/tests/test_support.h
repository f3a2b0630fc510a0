// What the IspFront tests share: scratch folders in Windows form, files of a
// given size, and the output of a call as the user sees it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "test_paths.h"

namespace ispfront_test {

// A fresh folder named after the running test, under the test program's
// folder.
class Scratch {
 public:
  explicit Scratch(const std::wstring& leaf = L"") : folder_(L"isp-scratch\\" + TestName() + leaf) {}
  std::wstring Path() const { return folder_.Path(); }
  // The folder with its trailing backslash, as IspFront keeps folders.
  std::string Folder() const { return Narrow(folder_.Path()) + "\\"; }
  std::wstring operator/(const std::wstring& leaf) const { return folder_ / leaf; }

  void Write(const std::wstring& leaf, const std::string& content) const {
    const auto host = platform::HostPath(folder_ / leaf);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << content;
  }
  void WriteSized(const std::wstring& leaf, std::size_t size) const { Write(leaf, std::string(size, '\x5A')); }
  void MakeFolder(const std::wstring& leaf) const {
    std::filesystem::create_directories(platform::HostPath(folder_ / leaf));
  }

  static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

 private:
  static std::wstring TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '.';
    return std::wstring(name.begin(), name.end());
  }
  test::ScratchFolder folder_;
};

struct Output {
  std::string out;  // standard output: validation messages and the final line
  std::string err;  // standard error: the option parser's messages
};

template <typename F>
Output Capture(F&& run) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  run();
  Output output;
  output.out = ::testing::internal::GetCapturedStdout();
  output.err = ::testing::internal::GetCapturedStderr();
  return output;
}

}  // namespace ispfront_test
