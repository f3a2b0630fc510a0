// The tests' scratch folders: what a run leaves, deeper than MAX_PATH or
// read-only, never fails the next run in the same build.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_paths.h"

namespace {

bool Listed(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW(test::LongPath(path).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

// Folders under `root`, one in another, until the path passes 300
// characters, with a read-only file in the deepest; its path.
std::wstring MakeDeepTree(const std::wstring& root) {
  std::wstring deep = root;
  while (deep.size() <= 300) {
    deep += L"\\a-folder-of-an-earlier-run";
    EXPECT_TRUE(CreateDirectoryW(test::LongPath(deep).c_str(), nullptr)) << GetLastError();
  }
  const std::wstring file = deep + L"\\kept.txt";
  const HANDLE made = CreateFileW(test::LongPath(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_READONLY, nullptr);
  EXPECT_NE(made, INVALID_HANDLE_VALUE) << GetLastError();
  CloseHandle(made);
  EXPECT_NE(GetFileAttributesW(test::LongPath(file).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  return file;
}

TEST(ScratchFolder, RemovesWhatAnEarlierRunLeftDeeperThanMaxPath) {
  const std::wstring name = L"scratch-left-by-an-earlier-run";
  const std::wstring root = test::ProgramFolder() + L"\\" + name;
  test::RemoveTree(root);
  ASSERT_TRUE(CreateDirectoryW(test::LongPath(root).c_str(), nullptr));
  const std::wstring left = MakeDeepTree(root);
  ASSERT_TRUE(Listed(left));
  {
    const test::ScratchFolder folder(name);
    EXPECT_FALSE(Listed(left));
    EXPECT_TRUE(Listed(folder.Path()));
    EXPECT_TRUE(Listed(MakeDeepTree(folder.Path())));
  }
  EXPECT_FALSE(Listed(root));
  EXPECT_TRUE(test::RemoveTree(root));  // nothing there is nothing left
}

// A link in the folder goes itself; what it leads to stays.
TEST(ScratchFolder, RemovesALinkAndNotWhatItLeadsTo) {
  const test::TestFolder outside;
  const std::wstring kept = outside / L"kept.txt";
  const HANDLE made = CreateFileW(kept.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  CloseHandle(made);
  const std::wstring linked = test::ProgramFolder() + L"\\scratch-with-a-link";
  {
    const test::ScratchFolder folder(L"scratch-with-a-link");
    std::error_code error;
    std::filesystem::create_directory_symlink(platform::HostPath(outside.Path()),
                                              platform::HostPath(folder / L"link"), error);
    if (error) GTEST_SKIP() << "no link can be made here: " << error.message();
    ASSERT_TRUE(Listed(folder / L"link\\kept.txt"));
  }
  EXPECT_FALSE(Listed(linked));
  EXPECT_TRUE(Listed(kept));
}

}  // namespace
