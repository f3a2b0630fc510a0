// Windows' rules of files that the host's permissions stand for here, kept
// also where the host would let its root past them, and what Wine does not
// do as Windows documents it.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "../test_paths.h"
#include "sim/world.h"

namespace {

namespace fs = std::filesystem;

class FileRules : public ::testing::Test {
 protected:
  void TearDown() override {
    sim::World::Get().TheFaults().Clear();
    std::error_code ignored;
    fs::permissions(Host(L"locked"), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  std::wstring Path(const std::wstring& leaf) const { return folder_ / leaf; }
  fs::path Host(const std::wstring& leaf) const { return platform::HostPath(Path(leaf)); }
  std::string Content(const std::wstring& leaf) const {
    std::ifstream in(Host(leaf), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(platform::HostPath(folder_.Path())))
      names.insert(entry.path().filename().string());
    return names;
  }
  static void InjectFault(const char* point, const char* effect) {
    sim::World::Get().TheFaults().Add({point, 0, 0, effect});
  }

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

// A full disk ("kernel32.disk_full", the effect the bytes that still fit)
// takes what fits of a write that makes a file longer and fails it; setting
// the end of file past the size reserves the room or fails with nothing
// changed; bytes written over the old ones need no room.
TEST_F(FileRules, FullDiskTakesWhatFitsAndRefusesToGrowAFile) {
  std::ofstream(Host(L"file.txt")) << "0123456789";
  HANDLE file = CreateFileW(Path(L"file.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  InjectFault("kernel32.disk_full", "3");
  DWORD written = 99;
  EXPECT_TRUE(WriteFile(file, "abcdefgh", 8, &written, nullptr));
  EXPECT_EQ(written, 8u);
  LARGE_INTEGER at{};
  at.QuadPart = 20;
  ASSERT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
  EXPECT_FALSE(SetEndOfFile(file));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(Content(L"file.txt"), "abcdefgh89");
  at.QuadPart = 12;
  ASSERT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
  EXPECT_TRUE(SetEndOfFile(file));
  EXPECT_EQ(Content(L"file.txt"), std::string("abcdefgh89\0\0", 12));
  at.QuadPart = 8;
  ASSERT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
  EXPECT_FALSE(WriteFile(file, "ABCDEFGH", 8, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(written, 7u);
  CloseHandle(file);
  EXPECT_EQ(Content(L"file.txt"), "abcdefghABCDEFG");
}

struct PartialReplace {
  const char* name;
  DWORD error;
  bool backup;
  // What the folder holds afterwards: the replaced file's name, the
  // replacement's, the backup's, and a name the caller never learns.
  const char* kept;
  const char* incoming;
  const char* backedUp;
  bool hidden;
};

void PrintTo(const PartialReplace& c, std::ostream* out) { *out << c.name; }

class ReplacePartWay : public FileRules, public ::testing::WithParamInterface<PartialReplace> {};

// A replace that fails part way, injected at "kernel32.ReplaceFileW", leaves
// the files as Windows documents for its error.
TEST_P(ReplacePartWay, LeavesTheFilesAsWindowsDoes) {
  const PartialReplace& c = GetParam();
  std::ofstream(Host(L"kept.txt")) << "old";
  std::ofstream(Host(L"new.txt")) << "new";
  InjectFault("kernel32.ReplaceFileW", std::to_string(c.error).c_str());
  EXPECT_FALSE(ReplaceFileW(Path(L"kept.txt").c_str(), Path(L"new.txt").c_str(),
                            c.backup ? Path(L"kept.old").c_str() : nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), c.error);
  EXPECT_EQ(Content(L"kept.txt"), c.kept);
  EXPECT_EQ(Content(L"new.txt"), c.incoming);
  EXPECT_EQ(Content(L"kept.old"), c.backedUp);
  std::set<std::string> names = Names();
  for (const char* leaf : {"kept.txt", "new.txt", "kept.old"}) names.erase(leaf);
  EXPECT_EQ(names.size(), c.hidden ? 1u : 0u);
  if (c.hidden) {
    std::ifstream in(platform::HostPath(folder_.Path()) / *names.begin(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Win32, ReplacePartWay,
    ::testing::Values(PartialReplace{"NotMovedWithoutBackup", ERROR_UNABLE_TO_MOVE_REPLACEMENT, false, "", "new", "",
                                     false},
                      PartialReplace{"NotMovedWithBackup", ERROR_UNABLE_TO_MOVE_REPLACEMENT, true, "old", "new", "",
                                     false},
                      PartialReplace{"NotMoved2WithoutBackup", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, false, "", "new", "",
                                     true},
                      PartialReplace{"NotMoved2WithBackup", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true, "", "new", "old",
                                     false}),
    [](const auto& info) { return std::string(info.param.name); });

// A handle on a file whose name another program gave to a new file (a
// replace, as another process's save does) names the file it is open on,
// never a name that was not the file's.
TEST_F(FileRules, HandleOnAReplacedFileKeepsItsName) {
  std::ofstream(Host(L"kept.txt")) << "old";
  std::ofstream(Host(L"new.txt")) << "new";
  HANDLE file = CreateFileW(Path(L"kept.txt").c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  fs::rename(Host(L"new.txt"), Host(L"kept.txt"));  // as another process replaces it
  wchar_t name[MAX_PATH];
  const DWORD length = GetFinalPathNameByHandleW(file, name, MAX_PATH, VOLUME_NAME_DOS);
  CloseHandle(file);
  EXPECT_EQ(std::wstring(name, length), L"\\\\?\\" + Path(L"kept.txt"));
}

}  // namespace
