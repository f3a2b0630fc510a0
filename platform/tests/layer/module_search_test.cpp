// Where a module named without a folder is found: the program's folder, the
// DLL directory, the system folder and then the current directory, which a
// DLL directory takes out, also an empty one (Windows' documented rule, which
// Wine 8 does not follow: it searches the current directory then too). This
// machine has no system folder; the simulated PC's is named by
// SIMPC_SYSTEM_FOLDER.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../test_paths.h"

namespace {

class ModuleSearch : public ::testing::Test {
 protected:
  ModuleSearch() {
    for (const auto* folder : {&system_, &dllDirectory_, &current_}) {
      std::filesystem::create_directory(platform::HostPath(*folder));
      std::filesystem::copy_file(platform::HostPath(test::ProgramFolder() + L"\\FixtureModule.dll"),
                                 platform::HostPath(*folder + L"\\Searched.dll"));
    }
    SetEnvironmentVariableW(L"SIMPC_SYSTEM_FOLDER", system_.c_str());
  }
  ~ModuleSearch() override {
    SetEnvironmentVariableW(L"SIMPC_SYSTEM_FOLDER", nullptr);
    SetDllDirectoryW(nullptr);
  }

  // The file the plain name loads, freed again.
  std::wstring Found() {
    HMODULE module = LoadLibraryW(L"Searched.dll");
    if (!module) return L"none";
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    FreeLibrary(module);
    return std::wstring(path, n);
  }

  // The test's own, as the cases run side by side.
  const test::TestFolder folder_;
  const std::wstring system_ = folder_ / L"system";
  const std::wstring dllDirectory_ = folder_ / L"dll-directory";
  const std::wstring current_ = folder_ / L"current";
};

TEST_F(ModuleSearch, TheSystemFolderComesAfterTheDllDirectoryAndBeforeTheCurrentDirectory) {
  test::InDirectory in(current_);
  EXPECT_EQ(Found(), system_ + L"\\Searched.dll");

  ASSERT_TRUE(SetDllDirectoryW(dllDirectory_.c_str()));
  EXPECT_EQ(Found(), dllDirectory_ + L"\\Searched.dll");
  std::filesystem::remove(platform::HostPath(dllDirectory_ + L"\\Searched.dll"));
  EXPECT_EQ(Found(), system_ + L"\\Searched.dll");

  ASSERT_TRUE(SetDllDirectoryW(nullptr));
  std::filesystem::remove(platform::HostPath(system_ + L"\\Searched.dll"));
  EXPECT_EQ(Found(), current_ + L"\\Searched.dll");
}

TEST_F(ModuleSearch, AnEmptyDllDirectoryTakesTheCurrentDirectoryOut) {
  test::InDirectory in(current_);
  std::filesystem::remove(platform::HostPath(system_ + L"\\Searched.dll"));
  ASSERT_TRUE(SetDllDirectoryW(L""));
  EXPECT_EQ(Found(), L"none");

  ASSERT_TRUE(SetDllDirectoryW(nullptr));
  EXPECT_EQ(Found(), current_ + L"\\Searched.dll");
}

}  // namespace
