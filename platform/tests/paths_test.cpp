// The current directory, full path names and the temporary folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "test_paths.h"

namespace {

// Called with 0, it answers the size including the NUL; the second call answers the length without
// it, so the resize drops the NUL.
std::wstring CurrentDirectory() {
  std::wstring buf(GetCurrentDirectoryW(0, nullptr), L'\0');
  buf.resize(GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data()));
  return buf;
}

// n is the length without the NUL; these tests use only paths that fit in MAX_PATH.
std::wstring FullPath(const std::wstring& name) {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetFullPathNameW(name.c_str(), MAX_PATH, buf, nullptr);
  return std::wstring(buf, n);
}

TEST(CurrentDirectory, IsTheProcessesAndFollowsSetCurrentDirectory) {
  test::TestFolder folder;
  test::InDirectory here(folder.Path());
  EXPECT_EQ(CurrentDirectory(), folder.Path());

  // Relative names start there, also for the C runtime.
  HANDLE file = CreateFileW(L"relative.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // The C runtime's open resolves the relative name against the same current directory.
  EXPECT_TRUE(std::ifstream("relative.txt").good());
  EXPECT_NE(GetFileAttributesW((folder / L"relative.txt").c_str()), INVALID_FILE_ATTRIBUTES);

  ASSERT_TRUE(CreateDirectoryW(L"inner", nullptr));
  ASSERT_TRUE(SetCurrentDirectoryW(L"inner"));
  EXPECT_EQ(CurrentDirectory(), folder / L"inner");
  // The ANSI call goes back up through the parent with "..".
  ASSERT_TRUE(SetCurrentDirectoryA(".."));
  EXPECT_EQ(CurrentDirectory(), folder.Path());

  char narrow[MAX_PATH];
  const DWORD n = GetCurrentDirectoryA(MAX_PATH, narrow);
  EXPECT_EQ(std::string(narrow, n), test::Ansi(folder.Path()));
}

TEST(CurrentDirectory, BufferRulesAnswerTheSizeNeeded) {
  test::TestFolder folder;
  test::InDirectory here(folder.Path());
  const DWORD length = static_cast<DWORD>(folder.Path().size());
  EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), length + 1);
  std::wstring buf(length + 1, L'x');
  // A buffer exactly as long as the path has no room for the NUL, so the call answers the length
  // plus one and fails.
  EXPECT_EQ(GetCurrentDirectoryW(length, buf.data()), length + 1);  // no room for the NUL
  EXPECT_EQ(GetCurrentDirectoryW(length + 1, buf.data()), length);
  EXPECT_EQ(buf[length], L'\0');
}

TEST(CurrentDirectory, RefusesMissingFoldersAndFiles) {
  test::TestFolder folder;
  std::ofstream(platform::HostPath(folder / L"file.txt")) << "x";
  const std::wstring before = CurrentDirectory();
  SetLastError(0);
  EXPECT_FALSE(SetCurrentDirectoryW((folder / L"none").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SetCurrentDirectoryW((folder / L"file.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  // The failed calls leave the current directory as it was.
  EXPECT_EQ(CurrentDirectory(), before);
}

TEST(FullPathName, NormalizesAgainstTheCurrentDirectory) {
  test::TestFolder folder;
  test::InDirectory here(folder.Path());
  const std::wstring cwd = folder.Path();
  // The drive letter and its colon, the first two characters of the path.
  const std::wstring drive = cwd.substr(0, 2);
  struct Case {
    std::wstring in, out;
  } cases[] = {
      {L"name.txt", cwd + L"\\name.txt"},
      {L"a\\b\\..\\c", cwd + L"\\a\\c"},
      {L".\\x\\.\\y", cwd + L"\\x\\y"},
      {L"a/b//c", cwd + L"\\a\\b\\c"},
      {L"dir\\", cwd + L"\\dir\\"},
      {L"trailing. .", cwd + L"\\trailing"},
      {L"..", cwd.substr(0, cwd.find_last_of(L'\\'))},
      {L"\\top\\x", drive + L"\\top\\x"},
      {drive + L"\\..\\..\\x", drive + L"\\x"},
      {drive + L"\\", drive + L"\\"},
      {drive + L"rel", cwd + L"\\rel"},
      {drive, cwd + L"\\"},
  };
  // A few cases worth noting: "trailing. ." loses its trailing dots and spaces; ".." above the
  // root stops at the root; a drive with no backslash is relative to that drive's current
  // directory, which is cwd because cwd is on the same drive.
  for (const auto& c : cases) EXPECT_EQ(FullPath(c.in), c.out) << test::Ansi(c.in);
}

TEST(FullPathName, FilePartAndBufferRules) {
  test::TestFolder folder;
  const std::wstring name = folder / L"leaf.txt";
  wchar_t buf[MAX_PATH];
  wchar_t* filePart = nullptr;
  const DWORD n = GetFullPathNameW(name.c_str(), MAX_PATH, buf, &filePart);
  ASSERT_EQ(n, name.size());
  ASSERT_NE(filePart, nullptr);
  EXPECT_STREQ(filePart, L"leaf.txt");
  // A path ending in a backslash has no file part, so filePart comes back null.
  ASSERT_NE(GetFullPathNameW((folder.Path() + L"\\").c_str(), MAX_PATH, buf, &filePart), 0u);
  EXPECT_EQ(filePart, nullptr);

  EXPECT_EQ(GetFullPathNameW(name.c_str(), 0, nullptr, nullptr), name.size() + 1);
  // A buffer one character short fails and answers the full size needed.
  EXPECT_EQ(GetFullPathNameW(name.c_str(), static_cast<DWORD>(name.size()), buf, nullptr), name.size() + 1);

  char narrow[MAX_PATH];
  char* narrowPart = nullptr;
  const DWORD m = GetFullPathNameA(test::Ansi(name).c_str(), MAX_PATH, narrow, &narrowPart);
  EXPECT_EQ(std::string(narrow, m), test::Ansi(name));
  ASSERT_NE(narrowPart, nullptr);
  EXPECT_STREQ(narrowPart, "leaf.txt");
}

TEST(TempPath, IsAnExistingFolderEndingInABackslash) {
  const DWORD needed = GetTempPathW(0, nullptr);
  ASSERT_GT(needed, 1u);
  std::wstring buf(needed, L'\0');
  const DWORD n = GetTempPathW(needed, buf.data());
  // needed counts the NUL, and n does not.
  ASSERT_EQ(n, needed - 1);
  buf.resize(n);
  EXPECT_EQ(buf.back(), L'\\');
  const DWORD attributes = GetFileAttributesW(buf.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
