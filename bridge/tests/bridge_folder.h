// A scratch folder laid out the way LumoBridge runs: a copy of LumoBridge.exe
// with a scripted fake Writer.dll beside it, which is also the current
// directory of the run.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host_path.h"
#include "platform/testing/child_process.h"
#include "test_paths.h"

namespace bridge_test {

using nlohmann::json;
using platform::testing::ProcessOutcome;

// One folder per test: CTest runs tests side by side.
inline std::wstring ScratchNameOfThisTest() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("bridge-") + test->test_suite_name() + "-" + test->name();
  for (auto& c : name)
    if (c == '/') c = '-';
  return std::wstring(name.begin(), name.end());
}

class BridgeFolder {
 public:
  BridgeFolder() { Copy(test::ProgramFolder() + L"\\LumoBridge.exe", L"LumoBridge.exe"); }

  const std::wstring& Path() const { return folder_.Path(); }
  std::wstring operator/(const std::wstring& leaf) const { return folder_ / leaf; }

  // Which build of the fake: "fake-writer", or "fake-writer-unbound" that
  // lacks Writer_GetErrorMessage.
  void InstallWriter(const std::wstring& variant = L"fake-writer") {
    Copy(test::ProgramFolder() + L"\\" + variant + L"\\Writer.dll", L"Writer.dll");
  }

  void Script(const json& script) { WriteBytes(L"fake-writer.json", script.dump()); }

  void WriteBytes(const std::wstring& name, const std::string& bytes) {
    std::ofstream(platform::HostPath(folder_ / name), std::ios::binary) << bytes;
  }

  ProcessOutcome Run(const std::vector<std::wstring>& arguments) const {
    return platform::testing::RunProgram(folder_ / L"LumoBridge.exe", arguments, folder_.Path());
  }

  // Every call the fake Writer noted, in order.
  std::vector<json> WriterCalls() const {
    std::vector<json> calls;
    std::ifstream in(platform::HostPath(folder_ / L"fake-writer-calls.jsonl"));
    for (std::string line; std::getline(in, line);) calls.push_back(json::parse(line));
    return calls;
  }

 private:
  void Copy(const std::wstring& from, const std::wstring& leaf) {
    std::filesystem::copy_file(platform::HostPath(from), platform::HostPath(folder_ / leaf),
                               std::filesystem::copy_options::overwrite_existing);
  }

  test::ScratchFolder folder_{ScratchNameOfThisTest()};
};

// The fake's record of the path bytes it was handed.
inline std::string HexOf(const std::string& bytes) {
  std::ostringstream hex;
  for (const unsigned char b : bytes) hex << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
  return hex.str();
}

}  // namespace bridge_test
