// LumoBridge's entry called as a function, for the result code in all its
// 32 bits (a Linux process exit status keeps only the low 8).
#include <windows.h>

#include <gtest/gtest.h>

#include "bridge_folder.h"
#include "upgrade_command.h"

namespace bridge_test {
namespace {

const json kOneDisplay = {{"monitors", {{{"index", 0}, {"name", "Display 0 (NVIDIA)"}}}}};

class UpgradeEntryRun : public ::testing::Test {
 protected:
  // The fake is loaded first, so the run's load of "Writer.dll" by name finds
  // it in the process, as Windows does, whatever lies beside the test.
  void SetUp() override {
    folder_.InstallWriter();
    folder_.WriteBytes(L"fw.bin", "firmware");
    ASSERT_NE(LoadLibraryW((folder_ / L"Writer.dll").c_str()), nullptr);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(platform::HostPath(folder_.Path()));
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  // Arguments after the program name.
  std::int32_t Run(const std::vector<std::wstring>& arguments) {
    std::vector<const wchar_t*> argv{L"LumoBridge.exe"};
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    return RunUpgradeCommand(static_cast<int>(argv.size() - 1), argv.data());
  }

  BridgeFolder folder_;
  std::filesystem::path previous_;
};

struct EntryCase {
  const char* name;
  json script;
  std::vector<std::wstring> arguments;
  std::int32_t result;
};

void PrintTo(const EntryCase& row, std::ostream* out) { *out << row.name; }

class UpgradeEntry : public UpgradeEntryRun, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(UpgradeEntry, ReturnsTheWholeResultCode) {
  folder_.Script(GetParam().script);
  EXPECT_EQ(Run(GetParam().arguments), GetParam().result);
}

json WriterAnswering(std::int32_t result) {
  json script = kOneDisplay;
  script["result"] = result;
  return script;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpgradeEntry,
    ::testing::Values(EntryCase{"Success", kOneDisplay, {L"upgrade", L"--firmware", L"fw.bin"}, 0},
                      EntryCase{"NotUpgrade", kOneDisplay, {}, 7002},
                      EntryCase{"FirmwareMissing", kOneDisplay, {L"upgrade", L"--firmware", L"gone.bin"}, 2001},
                      EntryCase{"NoDisplay", json::object(), {L"upgrade", L"--firmware", L"fw.bin"}, 1002},
                      EntryCase{"WritersCode", WriterAnswering(5003), {L"upgrade", L"--firmware", L"fw.bin"}, 5003},
                      EntryCase{"WritersHighestCode", WriterAnswering(INT32_MAX), {L"upgrade", L"--firmware", L"fw.bin"},
                                INT32_MAX},
                      EntryCase{"WritersNegativeCode", WriterAnswering(-1), {L"upgrade", L"--firmware", L"fw.bin"}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// A path that exists but that the ANSI code page cannot name: a lone
// surrogate where that code page is UTF-8 (our Linux layer names the host
// file with U+FFFD in its place), else a full-width letter whose best fit
// would be a plain one.
TEST_F(UpgradeEntryRun, FirmwarePathTheAnsiCodePageCannotNameIsRefused) {
  folder_.Script(kOneDisplay);
  const std::wstring path = GetACP() == CP_UTF8 ? L"fw-\xD800.bin" : L"fw-\xFF41.bin";
  folder_.WriteBytes(path, "firmware");
  folder_.WriteBytes(L"fw-a.bin", "other firmware");

  EXPECT_EQ(Run({L"upgrade", L"--firmware", path}), 7002);
  EXPECT_TRUE(folder_.WriterCalls().empty());
}

// The DLL directory stays in force for every later load of the process:
// loading Writer puts no folder there ("." would search the working folder
// before the system folders). Beside this test lie the real Writer.dll and
// NvtI2C.dll, so the run empties it.
TEST_F(UpgradeEntryRun, LoadingWriterPutsNoFolderInTheDllDirectory) {
  folder_.Script(kOneDisplay);
  ASSERT_EQ(Run({L"upgrade", L"--firmware", L"fw.bin"}), 0);
  ASSERT_FALSE(folder_.WriterCalls().empty());
  wchar_t directory[MAX_PATH] = L"unchanged";
  EXPECT_EQ(GetDllDirectoryW(MAX_PATH, directory), 0u);
  EXPECT_STREQ(directory, L"");
}

}  // namespace
}  // namespace bridge_test
