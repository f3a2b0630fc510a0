// How our layer shows the host's files in Windows form.
#include <windows.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../test_paths.h"

namespace {

std::filesystem::path HostScratch() {
  return std::filesystem::temp_directory_path() /
         ("winapi-layer-" + std::to_string(getpid()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(host_ / "Dir"); }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(host_ / "Dir" / "locked.txt", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(host_, ignored);
  }
  // The Windows form of a host path under the scratch folder.
  std::wstring Windows(const std::string& relative) const {
    std::wstring path = L"Z:" + (host_ / relative).wstring();
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
  }
  const std::filesystem::path host_ = HostScratch();
};

TEST_F(HostFiles, DriveZIsTheHostRoot) {
  EXPECT_EQ(platform::HostPath(std::wstring_view(L"Z:\\")), "/");
  EXPECT_EQ(platform::HostPath(Windows("Dir")), host_ / "Dir");
  EXPECT_EQ(platform::HostPath(std::string_view("z:/tmp")), "/tmp");
  ASSERT_EQ(chdir(host_.c_str()), 0);
  wchar_t cwd[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
  EXPECT_EQ(std::wstring(cwd, n), Windows("").substr(0, n));
  EXPECT_EQ(platform::HostPath(std::wstring_view(L"Dir\\..\\Dir")), host_ / "Dir");
}

TEST_F(HostFiles, NamesNotFoundAsWrittenAreMatchedWithoutCase) {
  std::ofstream(host_ / "Dir" / "File.Txt") << "x";
  EXPECT_EQ(platform::HostPath(Windows("dir/FILE.TXT")), host_ / "Dir" / "File.Txt");
  // A name that exists as written wins over another spelling.
  std::ofstream(host_ / "Dir" / "file.txt") << "y";
  EXPECT_EQ(platform::HostPath(Windows("Dir/file.txt")), host_ / "Dir" / "file.txt");
  // A name that does not exist stays as written.
  EXPECT_EQ(platform::HostPath(Windows("DIR/New.txt")), host_ / "Dir" / "New.txt");
  // The last name loses trailing dots and blanks, as Windows reads it.
  EXPECT_EQ(platform::HostPath(Windows("Dir/File.Txt. ")), host_ / "Dir" / "File.Txt");
}

TEST_F(HostFiles, OtherDrivesSharesAndDevicesAreNotReachable) {
  for (const wchar_t* path : {L"C:\\Windows\\win.ini", L"\\\\server\\share\\x.txt", L"\\\\.\\COM1"}) {
    SetLastError(0);
    EXPECT_EQ(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
  }
}

// The host lets its root write anywhere (so does Wine run by root); the
// layer keeps Windows' rule for read-only files anyway.
TEST_F(HostFiles, ReadOnlyFileRefusesWritesAndDeletionEvenForRoot) {
  const std::wstring locked = Windows("Dir/locked.txt");
  HANDLE created = CreateFileW(locked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  CloseHandle(created);
  SetLastError(0);
  EXPECT_EQ(CreateFileW(locked.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(DeleteFileW(locked.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(WritePrivateProfileStringW(L"A", L"b", L"c", locked.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(HostFiles, DotFilesAreHidden) {
  std::ofstream(host_ / "Dir" / ".hidden") << "x";
  EXPECT_TRUE(GetFileAttributesW(Windows("Dir/.hidden").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

}  // namespace
