// The folder DisplayKit finds itself in, for modules whose path fits into
// MAX_PATH characters and for one whose path fills all of them.
#include "module_directory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_paths.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);

namespace {

class ModuleDirectory : public ::testing::Test {
 protected:
  // A copy of a small module whose full path has `length` characters.
  std::wstring PlaceModule(std::size_t length) {
    const std::wstring file = L"m.dll";
    const std::size_t folderLength = length - folder_.Path().size() - 2 - file.size();
    const std::wstring folder = folder_ / std::wstring(folderLength, L'd');
    std::filesystem::create_directory(platform::HostPath(folder));
    const std::wstring path = folder + L"\\" + file;
    std::filesystem::copy_file(platform::HostPath(test::ProgramFolder() + L"\\FixtureModule.dll"),
                               platform::HostPath(path));
    EXPECT_EQ(path.size(), length);
    return path;
  }

  test::TestFolder folder_;
};

TEST_F(ModuleDirectory, IsEmptyBeforeDllMain) { EXPECT_EQ(GetModuleDirectory(), L""); }

TEST_F(ModuleDirectory, IsTheModulesFolderWithoutTheLastBackslash) {
  const std::wstring path = PlaceModule(MAX_PATH - 1);
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);
  DllMain(module, DLL_PROCESS_ATTACH, nullptr);
  EXPECT_EQ(GetModuleDirectory(), path.substr(0, path.rfind(L'\\')));
  FreeLibrary(module);
}

TEST_F(ModuleDirectory, IsEmptyWhenThePathFillsTheWholeBuffer) {
  HMODULE module = LoadLibraryW(PlaceModule(MAX_PATH).c_str());
  ASSERT_NE(module, nullptr);
  DllMain(module, DLL_PROCESS_ATTACH, nullptr);
  EXPECT_EQ(GetModuleDirectory(), L"");
  FreeLibrary(module);
}

}  // namespace
