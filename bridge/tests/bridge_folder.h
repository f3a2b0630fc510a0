// A scratch folder laid out the way LumoBridge runs: a copy of LumoBridge.exe
// and a scripted fake Writer.dll, placed as a Layout says; the scratch folder
// is the current directory of the run.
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

// Where LumoBridge lies and where Writer (with NvtI2C.dll where it is
// installed) does:
// - Together: both in the folder LumoBridge is started from;
// - ProgramApart: LumoBridge alone in a folder of its own (program\), started
//   from the folder that holds Writer;
// - StartedElsewhere: both in program\, as the suite ships them, started from
//   another folder.
enum class Layout { Together, ProgramApart, StartedElsewhere };

// The test's scratch folder, which LumoBridge is started from, with a copy of
// LumoBridge.exe where `layout` puts it, and the folder that Writer goes in.
class LaidOutFolder {
 public:
  explicit LaidOutFolder(Layout layout)
      : program_(layout == Layout::Together ? folder_.Path() : folder_ / L"program"),
        writer_(layout == Layout::StartedElsewhere ? program_ : folder_.Path()) {
    std::filesystem::create_directories(platform::HostPath(program_));
    std::filesystem::copy_file(platform::HostPath(test::ProgramFolder() + L"\\LumoBridge.exe"),
                               platform::HostPath(LumoBridge()));
  }

  const test::ScratchFolder& Started() const { return folder_; }
  const std::wstring& WriterFolder() const { return writer_; }
  std::wstring LumoBridge() const { return program_ + L"\\LumoBridge.exe"; }

 private:
  test::ScratchFolder folder_{ScratchNameOfThisTest()};
  std::wstring program_;
  std::wstring writer_;
};

class BridgeFolder {
 public:
  explicit BridgeFolder(Layout layout = Layout::Together) : folders_(layout) {}

  // The folder LumoBridge is started from.
  const std::wstring& Path() const { return folders_.Started().Path(); }
  std::wstring operator/(const std::wstring& leaf) const { return folders_.Started() / leaf; }

  // Which build of the fake: "fake-writer", or "fake-writer-unbound" that
  // lacks Writer_GetErrorMessage.
  void InstallWriter(const std::wstring& variant = L"fake-writer") {
    Copy(test::ProgramFolder() + L"\\" + variant + L"\\Writer.dll", folders_.WriterFolder() + L"\\Writer.dll");
  }
  // The simulated one, beside Writer; the fake never loads it.
  void InstallNvtI2C() { Copy(test::ProgramFolder() + L"\\NvtI2C.dll", folders_.WriterFolder() + L"\\NvtI2C.dll"); }

  void Script(const json& script) const {
    std::ofstream(platform::HostPath(folders_.WriterFolder() + L"\\fake-writer.json"), std::ios::binary) << script.dump();
  }

  // A file in the folder LumoBridge is started from.
  void WriteBytes(const std::wstring& name, const std::string& bytes) const {
    std::ofstream(platform::HostPath(*this / name), std::ios::binary) << bytes;
  }

  ProcessOutcome Run(const std::vector<std::wstring>& arguments) const {
    return platform::testing::RunProgram(folders_.LumoBridge(), arguments, Path());
  }

  // Every call the fake Writer noted, in order.
  std::vector<json> WriterCalls() const {
    std::vector<json> calls;
    std::ifstream in(platform::HostPath(folders_.WriterFolder() + L"\\fake-writer-calls.jsonl"));
    for (std::string line; std::getline(in, line);) calls.push_back(json::parse(line));
    return calls;
  }

 private:
  static void Copy(const std::wstring& from, const std::wstring& to) {
    std::filesystem::copy_file(platform::HostPath(from), platform::HostPath(to),
                               std::filesystem::copy_options::overwrite_existing);
  }

  LaidOutFolder folders_;
};

// The fake's record of the path bytes it was handed.
inline std::string HexOf(const std::string& bytes) {
  std::ostringstream hex;
  for (const unsigned char b : bytes) hex << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
  return hex.str();
}

}  // namespace bridge_test
