// Windows' rules of files that the host's permissions stand for here, kept
// also where the host would let its root past them, and what Wine does not
// do as Windows documents it.
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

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

// A file's security is its host mode here: the access list read from one
// file gives another the same mode.
TEST_F(FileRules, SecurityPassesAsTheHostMode) {
  std::ofstream(Host(L"kept.txt")) << "old";
  std::ofstream(Host(L"new.txt")) << "new";
  fs::permissions(Host(L"kept.txt"), fs::perms::all, fs::perm_options::replace);
  fs::permissions(Host(L"new.txt"), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  HANDLE from = CreateFileW(Path(L"kept.txt").c_str(), READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE to = CreateFileW(Path(L"new.txt").c_str(), WRITE_DAC, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetSecurityInfo(from, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(SetSecurityInfo(to, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, dacl, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  LocalFree(descriptor);
  CloseHandle(to);
  CloseHandle(from);
  EXPECT_EQ(fs::status(Host(L"new.txt")).permissions(), fs::perms::all);
}

// A rename checks the sharing of the file it replaces and renames in one
// step: an open of the file that does not share deleting, made on another
// thread at any moment, either keeps the rename from happening or opens the
// file that took the name; the file it holds never loses its name meanwhile.
TEST_F(FileRules, RenameAndAnOpenThatRefusesItAreNeverBothDone) {
  std::ofstream(Host(L"kept.txt")) << "0";
  std::atomic<bool> done{false};
  int lost = 0;
  std::thread reader([&] {
    while (!done) {
      HANDLE held = CreateFileW(Path(L"kept.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      if (held == INVALID_HANDLE_VALUE) continue;
      char mine[16] = {}, named[16] = {};
      DWORD got = 0;
      ReadFile(held, mine, sizeof mine - 1, &got, nullptr);
      HANDLE again = CreateFileW(Path(L"kept.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (again != INVALID_HANDLE_VALUE) {
        ReadFile(again, named, sizeof named - 1, &got, nullptr);
        CloseHandle(again);
        if (std::string(mine) != named) ++lost;
      }
      CloseHandle(held);
    }
  });
  for (int rename = 1; rename <= 1500; ++rename) {
    std::ofstream(Host(L"new.txt")) << rename;
    MoveFileExW(Path(L"new.txt").c_str(), Path(L"kept.txt").c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  done = true;
  reader.join();
  EXPECT_EQ(lost, 0);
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

// A read-only file refuses an open for writing and a rename onto it, for
// root as well; cleared, it takes both.
TEST_F(FileRules, ReadOnlyFileRefusesWritingAndARenameOntoIt) {
  std::ofstream(Host(L"kept.txt")) << "old";
  std::ofstream(Host(L"new.txt")) << "new";
  ASSERT_TRUE(SetFileAttributesW(Path(L"kept.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  SetLastError(0);
  EXPECT_EQ(CreateFileW(Path(L"kept.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SetLastError(0);
  EXPECT_FALSE(MoveFileExW(Path(L"new.txt").c_str(), Path(L"kept.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(Content(L"kept.txt"), "old");
  EXPECT_EQ(Content(L"new.txt"), "new");

  ASSERT_TRUE(SetFileAttributesW(Path(L"kept.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  HANDLE writer = CreateFileW(Path(L"kept.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE);
  CloseHandle(writer);
  EXPECT_TRUE(MoveFileExW(Path(L"new.txt").c_str(), Path(L"kept.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Content(L"kept.txt"), "new");
}

// A symbolic link is deleted itself, whatever it leads to (a file, a
// read-only one, nothing), and what it leads to stays as it was.
TEST_F(FileRules, DeletingALinkRemovesTheLinkAndNeverItsTarget) {
  std::ofstream(Host(L"target.txt")) << "kept";
  std::ofstream(Host(L"read-only.txt")) << "kept";
  ASSERT_TRUE(SetFileAttributesW(Path(L"read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  fs::create_symlink("target.txt", Host(L"to-file"));
  fs::create_symlink("read-only.txt", Host(L"to-read-only"));
  fs::create_symlink("missing.txt", Host(L"dangling"));
  HANDLE open = CreateFileW(Path(L"target.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);  // an open of the target shares no deleting: the link is no concern of it
  for (const wchar_t* link : {L"to-file", L"to-read-only", L"dangling"})
    EXPECT_TRUE(DeleteFileW(Path(link).c_str())) << fs::path(link) << " " << GetLastError();
  CloseHandle(open);
  EXPECT_EQ(Names(), (std::set<std::string>{"read-only.txt", "target.txt"}));
  EXPECT_EQ(Content(L"target.txt"), "kept");
  EXPECT_EQ(Content(L"read-only.txt"), "kept");
  EXPECT_EQ(GetFileAttributesW(Path(L"read-only.txt").c_str()) & FILE_ATTRIBUTE_READONLY,
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  SetFileAttributesW(Path(L"read-only.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// GetFileAttributesW and GetFileAttributesExW answer for a symbolic link
// itself, as Windows does: a reparse point of no size, a folder where it
// leads to one, never read-only as what it leads to may be; also where it
// leads nowhere.
struct LinkAnswer {
  const wchar_t* name;
  const char* target;
  DWORD attributes;
};

TEST_F(FileRules, AttributesOfALinkAreTheLinksOwn) {
  std::ofstream(Host(L"read-only.txt")) << "twelve bytes";
  ASSERT_TRUE(SetFileAttributesW(Path(L"read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  fs::create_directory(Host(L"folder"));
  const LinkAnswer answers[] = {
      {L"to-file", "read-only.txt", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE},
      {L"to-folder", "folder", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY},
      {L"dangling", "missing.txt", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE},
      {L".hidden", "read-only.txt", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
  };
  for (const LinkAnswer& answer : answers) {
    fs::create_symlink(answer.target, Host(answer.name));
    EXPECT_EQ(GetFileAttributesW(Path(answer.name).c_str()), answer.attributes) << fs::path(answer.name);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(Path(answer.name).c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes, answer.attributes) << fs::path(answer.name);
    EXPECT_EQ(data.nFileSizeLow | data.nFileSizeHigh, 0u) << fs::path(answer.name);
  }
  // What the links lead to answers for itself.
  EXPECT_EQ(GetFileAttributesW(Path(L"read-only.txt").c_str()), DWORD{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY});
  EXPECT_EQ(GetFileAttributesW(Path(L"folder").c_str()), DWORD{FILE_ATTRIBUTE_DIRECTORY});
  SetFileAttributesW(Path(L"read-only.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
