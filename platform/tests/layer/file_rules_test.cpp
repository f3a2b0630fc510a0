// Windows' rules of files that the host's permissions stand for here, kept
// also where the host would let its root past them, and what Wine does not
// do as Windows documents it.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../test_paths.h"

namespace {

namespace fs = std::filesystem;

class FileRules : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(Host(L"locked"), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  std::wstring Path(const std::wstring& leaf) const { return folder_ / leaf; }
  fs::path Host(const std::wstring& leaf) const { return platform::HostPath(Path(leaf)); }

  test::TestFolder folder_;
};

// A folder nobody may write to, holding a file everybody may: the file is
// written, but no name in the folder is added, removed or renamed.
TEST_F(FileRules, FolderNobodyMayWriteToTakesNoNewNamesWhileItsFileIsWritten) {
  fs::create_directory(Host(L"locked"));
  std::ofstream(Host(L"locked\\file.txt")) << "old";
  fs::permissions(Host(L"locked\\file.txt"), fs::perms::all, fs::perm_options::replace);
  fs::permissions(Host(L"locked"), fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);

  HANDLE file = CreateFileW(Path(L"locked\\file.txt").c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, "new", 3, &written, nullptr));
  CloseHandle(file);

  const auto denied = [](BOOL done) { return !done && GetLastError() == ERROR_ACCESS_DENIED; };
  EXPECT_EQ(CreateFileW(Path(L"locked\\other.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(denied(CreateDirectoryW(Path(L"locked\\sub").c_str(), nullptr)));
  EXPECT_TRUE(denied(DeleteFileW(Path(L"locked\\file.txt").c_str())));
  EXPECT_TRUE(denied(MoveFileExW(Path(L"locked\\file.txt").c_str(), Path(L"moved.txt").c_str(), 0)));
  EXPECT_TRUE(denied(CopyFileW(Path(L"locked\\file.txt").c_str(), Path(L"locked\\copy.txt").c_str(), FALSE)));
  std::ifstream in(Host(L"locked\\file.txt"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
}

// Windows keeps the replaced file's security and attributes and documents
// why a replace failed; Wine gives the replacement's and a sharing violation.
TEST_F(FileRules, ReplaceKeepsTheReplacedFilesSecurityAndSaysWhyItCannotRemoveIt) {
  std::ofstream(Host(L"kept.txt")) << "old";
  std::ofstream(Host(L"new.txt")) << "new";
  fs::permissions(Host(L"kept.txt"), fs::perms::all, fs::perm_options::replace);
  fs::permissions(Host(L"new.txt"), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);

  HANDLE reader = CreateFileW(Path(L"kept.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ReplaceFileW(Path(L"kept.txt").c_str(), Path(L"new.txt").c_str(), nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNABLE_TO_REMOVE_REPLACED));
  CloseHandle(reader);

  ASSERT_TRUE(ReplaceFileW(Path(L"kept.txt").c_str(), Path(L"new.txt").c_str(), nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(fs::status(Host(L"kept.txt")).permissions(), fs::perms::all);
}

}  // namespace
