// FindFirstFile / FindNextFile: wildcards, case, "." and "..", the data.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "test_paths.h"

namespace {

using ::testing::UnorderedElementsAreArray;

// The fixture fills folder_ with five files of five bytes each and a folder "sub", then lists what
// a search pattern matches through Names.
class Find : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every file holds "12345", which is why DataDescribesTheEntry expects a size of 5 with no
    // high part.
    for (const wchar_t* name : {L"a.txt", L"B.TXT", L"c.log", L"ab", L"abc.txt.bak"})
      std::ofstream(platform::HostPath(folder_ / name)) << "12345";
    ASSERT_TRUE(CreateDirectoryW((folder_ / L"sub").c_str(), nullptr));
  }

  // The names a search lists, or the error it fails with.
  std::vector<std::string> Names(const std::wstring& pattern, DWORD* error = nullptr) const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    // On failure the list stays empty and the error, if asked for, tells a pattern that matched
    // nothing from a folder that does not exist.
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
      if (error) *error = GetLastError();
      return names;
    }
    do {
      const std::wstring name(data.cFileName);
      // Each wide unit is copied into one char, which keeps the names right only while they are
      // ASCII, as all names here are.
      names.emplace_back(name.begin(), name.end());
    } while (FindNextFileW(find, &data));
    // The loop ends only when FindNextFileW fails, so this checks that it ran out of entries
    // rather than failing another way.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    return names;
  }

  test::TestFolder folder_;
};

TEST_F(Find, WildcardsMatchWithoutRegardToCase) {
  struct Case {
    const wchar_t* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {L"*", {".", "..", "a.txt", "B.TXT", "c.log", "ab", "abc.txt.bak", "sub"}},
      {L"*.*", {".", "..", "a.txt", "B.TXT", "c.log", "ab", "abc.txt.bak", "sub"}},
      {L"*.txt", {"a.txt", "B.TXT"}},
      {L"?.LOG", {"c.log"}},
      {L"a*", {"a.txt", "ab", "abc.txt.bak"}},
      {L"A?", {"ab"}},
      {L"*.bak", {"abc.txt.bak"}},
      {L"SUB", {"sub"}},
  };
  for (const auto& c : cases)
    EXPECT_THAT(Names(folder_ / c.pattern), UnorderedElementsAreArray(c.names)) << test::Ansi(c.pattern);
}

TEST_F(Find, NothingFoundAndMissingFolderAreDifferentErrors) {
  DWORD error = 0;
  // A pattern in an existing folder that matches nothing gives ERROR_FILE_NOT_FOUND; a pattern
  // under a missing folder gives ERROR_PATH_NOT_FOUND.
  EXPECT_TRUE(Names(folder_ / L"zzz*", &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(Names(folder_ / L"none\\*", &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Find, DataDescribesTheEntry) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder_ / L"c.log").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, L"c.log");
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  // Clearing the error first keeps a stale ERROR_NO_MORE_FILES from passing the check below.
  SetLastError(0);
  EXPECT_FALSE(FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  FindClose(find);

  WIN32_FIND_DATAA narrow;
  find = FindFirstFileA(test::Ansi(folder_ / L"s*").c_str(), &narrow);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(narrow.cFileName, "sub");
  EXPECT_TRUE(narrow.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  FindClose(find);
}

TEST_F(Find, RelativePatternSearchesTheCurrentDirectory) {
  test::InDirectory here(folder_.Path());
  EXPECT_THAT(Names(L"*.log"), UnorderedElementsAreArray({"c.log"}));
  // "sub\\..\\?.txt" goes into sub and back out, so it lists the same one-character ".txt" names.
  EXPECT_THAT(Names(L"sub\\..\\?.txt"), UnorderedElementsAreArray({"a.txt", "B.TXT"}));
}

}  // namespace
