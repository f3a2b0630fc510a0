/*
 * Tests how CStdioFile opens, appends to and writes text files. Each test gets a scratch folder of
 * its own, writes through CStdioFile, closes the file, then reads the raw bytes back to check what
 * reached the disk. The checks cover text-mode line endings, emptying on create, the length
 * SeekToEnd returns, characters that cannot be written, and open requests that must fail.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "test_paths.h"

namespace {

// Reads in binary mode so the bytes come back untranslated: any \r\n seen was written by
// CStdioFile, not added by this read.
std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(platform::HostPath(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class StdioFile : public ::testing::Test {
 protected:
  // The folder name includes the current test's name, so a file left by one test cannot change
  // another's result.
  test::ScratchFolder folder_{
      L"mfc-stdiofile-" + std::wstring(CStringW(::testing::UnitTest::GetInstance()->current_test_info()->name()))};
  const std::wstring path_ = folder_ / L"log.txt";
};

// modeNoTruncate with modeCreate opens an existing file without emptying it, or creates it when
// missing. typeText turns each "\n" written into "\r\n".
constexpr UINT kAppend = CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::typeText;

TEST_F(StdioFile, AppendsTextLinesWithCarriageReturns) {
  // The file is opened and closed once per line, so the second open must keep the first line:
  // "first\n" then "second\n" give "first\r\nsecond\r\n" on disk.
  for (const wchar_t* line : {L"first\n", L"second\n"}) {
    CStdioFile file;
    ASSERT_TRUE(file.Open(path_.c_str(), kAppend));
    // The seek places the write after whatever the file already holds.
    file.SeekToEnd();
    file.WriteString(line);
    file.Close();
  }
  EXPECT_EQ(ReadBytes(path_), "first\r\nsecond\r\n");
}

TEST_F(StdioFile, CreateWithoutNoTruncateEmptiesTheFile) {
  std::ofstream(platform::HostPath(path_)) << "old content";
  CStdioFile file;
  // modeCreate without modeNoTruncate drops the 11 bytes of old content, so only the three new
  // bytes remain.
  ASSERT_TRUE(file.Open(path_.c_str(), CFile::modeCreate | CFile::modeWrite));
  file.WriteString(L"new");
  file.Close();
  EXPECT_EQ(ReadBytes(path_), "new");
}

TEST_F(StdioFile, SeekToEndAnswersTheLength) {
  // Written in binary so the file is exactly five bytes.
  std::ofstream(platform::HostPath(path_), std::ios::binary) << "12345";
  CStdioFile file;
  ASSERT_TRUE(file.Open(path_.c_str(), kAppend));
  // SeekToEnd returns the new position, which is the file length, 5 here; the next write lands at
  // offset 5.
  EXPECT_EQ(file.SeekToEnd(), 5u);
  file.WriteString(L"6");
  file.Close();
  EXPECT_EQ(ReadBytes(path_), "123456");
}

TEST_F(StdioFile, CharactersTheLocaleCannotWriteBecomeQuestionMarks) {
  // The C runtime starts in the "C" locale, which has no full-width semicolon.
  CStdioFile file;
  ASSERT_TRUE(file.Open(path_.c_str(), kAppend));
  // The literal is split so that "b" is not read as another hex digit of the \x escape.
  file.WriteString(L"a\xFF1B" L"b");
  file.Close();
  EXPECT_EQ(ReadBytes(path_), "a?b");
}

TEST_F(StdioFile, RefusesWhatCannotBeOpened) {
  CStdioFile file;
  // Each call must fail: a folder that does not exist, an empty name, a null name, modeWrite alone
  // on a file this test never created, and typeText combined with typeBinary.
  EXPECT_FALSE(file.Open((folder_ / L"missing\\log.txt").c_str(), kAppend));
  EXPECT_FALSE(file.Open(L"", kAppend));
  EXPECT_FALSE(file.Open(nullptr, kAppend));
  EXPECT_FALSE(file.Open(path_.c_str(), CFile::modeWrite));  // must exist without modeCreate
  EXPECT_FALSE(file.Open(path_.c_str(), kAppend | CFile::typeBinary));
  file.WriteString(L"ignored");  // not open: nothing happens
}

}  // namespace
