// DisplayKit copied into a folder of the test's own, so that the config.json
// beside it is the test's alone; the folder is the working directory, where
// easylogging++ opens its default log file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "test_paths.h"

namespace test {

inline std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(platform::HostPath(path), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream(platform::HostPath(path), std::ios::binary) << bytes;
}

// The temporary a save of this process writes beside `path` first.
inline std::wstring SaveTemporaryOf(const std::wstring& path) {
  return path + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
}

class DisplayKitFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(platform::HostPath(ProgramFolder() + L"\\DisplayKit.dll"),
                               platform::HostPath(folder_ / L"DisplayKit.dll"));
    previousDirectory_ = std::filesystem::current_path();
    std::filesystem::current_path(platform::HostPath(folder_.Path()));
  }
  void TearDown() override { std::filesystem::current_path(previousDirectory_); }

  TestFolder folder_;
  const std::wstring config_ = folder_ / L"config.json";
  std::filesystem::path previousDirectory_;
};

}  // namespace test
