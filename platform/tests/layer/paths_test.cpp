// How our layer shows the host's files in Windows form.
#include <windows.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// What CreateFileA reads under a name, or the error it gives.
std::string ReadThrough(const std::string& ansiName, DWORD* error) {
  HANDLE file = CreateFileA(ansiName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  *error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  if (file == INVALID_HANDLE_VALUE) return {};
  char buf[64];
  DWORD got = 0;
  ReadFile(file, buf, sizeof buf, &got, nullptr);
  CloseHandle(file);
  return std::string(buf, got);
}

// Bytes that are not UTF-8 reach the host as they were given, so two such
// neighbours stay two files; a name that matches several entries only
// without regard to case names none of them.
TEST_F(HostFiles, EachNameReachesTheOneFileItNames) {
  std::ofstream(host_ / "Dir" / "fw\xFE.bin") << "fe";
  std::ofstream(host_ / "Dir" / "fw\xFF.bin") << "ff";
  std::ofstream(host_ / "Dir" / "Both.txt") << "mixed";
  std::ofstream(host_ / "Dir" / "BOTH.TXT") << "upper";
  const std::string dir = (host_ / "Dir").string() + "/";
  struct Case {
    std::string name;
    std::string content;
    DWORD error;
  } cases[] = {
      {"fw\xFE.bin", "fe", ERROR_SUCCESS},
      {"fw\xFF.bin", "ff", ERROR_SUCCESS},
      {"FW\xFF.BIN", "ff", ERROR_SUCCESS},
      {"fw\xFD.bin", "", ERROR_FILE_NOT_FOUND},
      {"fw\xEF\xBF\xBD.bin", "", ERROR_FILE_NOT_FOUND},  // U+FFFD as UTF-8 is another name
      {"BOTH.TXT", "upper", ERROR_SUCCESS},
      {"both.txt", "", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    DWORD error = 0;
    EXPECT_EQ(ReadThrough("Z:" + dir + c.name, &error), c.content) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  EXPECT_EQ(platform::HostPath(std::string_view("Z:" + dir + "FW\xFE.BIN")), host_ / "Dir" / "fw\xFE.bin");

  // A listing's names narrow back to the host's bytes.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Windows("Dir/fw*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::string> names;
  do {
    char narrow[MAX_PATH];
    const int n = WideCharToMultiByte(CP_ACP, 0, found.cFileName, -1, narrow, MAX_PATH, nullptr, nullptr);
    names.emplace_back(narrow, n - 1);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  EXPECT_EQ(names, (std::vector<std::string>{"fw\xFE.bin", "fw\xFF.bin"}));
}

// A FIFO would make an open wait for a writer; a device is no file either.
// Windows refuses a Linux special file on its volume this way.
// Links are made on the host here; the Windows build under Wine cannot make
// one. A handle opened through links names the file at their end.
TEST_F(HostFiles, FinalPathOfAHandleOpenedThroughLinksIsTheirTarget) {
  std::ofstream(host_ / "Dir" / "target.json") << "{}";
  std::filesystem::create_symlink("Dir/target.json", host_ / "relative.json");
  std::filesystem::create_symlink(host_ / "relative.json", host_ / "chain.json");
  std::wstring expected = L"\\\\?\\Z:" + std::filesystem::canonical(host_ / "Dir" / "target.json").wstring();
  std::replace(expected.begin(), expected.end(), L'/', L'\\');
  for (const char* name : {"relative.json", "chain.json"}) {
    HANDLE file = CreateFileW(Windows(name).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetFinalPathNameByHandleW(file, path, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    EXPECT_EQ(std::wstring(path, length), expected) << name;
  }
}

TEST_F(HostFiles, SpecialFilesAreRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo((host_ / "Dir" / "fifo").c_str(), 0600), 0);
  for (const std::wstring& path : {Windows("Dir/fifo"), std::wstring(L"Z:\\dev\\null")}) {
    for (const DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS}) {
      SetLastError(0);
      EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, disposition, 0, nullptr), INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANT_ACCESS_FILE));
    }
  }
  wchar_t value[16];
  EXPECT_EQ(GetPrivateProfileStringW(L"A", L"b", L"none", value, 16, Windows("Dir/fifo").c_str()), 4u);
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
