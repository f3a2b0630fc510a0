// Console output in our layer: WriteConsole writes to the standard streams
// whatever they are connected to, wide text as UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Standard output sent to a file while the object lives.
class CapturedOutput {
 public:
  CapturedOutput() : file_(std::tmpfile()), saved_(dup(1)) { dup2(fileno(file_), 1); }
  ~CapturedOutput() {
    dup2(saved_, 1);
    close(saved_);
    std::fclose(file_);
  }
  std::string Text() const {
    std::string text;
    std::rewind(file_);
    char buf[256];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, file_)) text.append(buf, n);
    return text;
  }

 private:
  FILE* file_;
  int saved_;
};

TEST(ConsoleOutput, WideTextIsWrittenAsUtf8AndNarrowAsIs) {
  CapturedOutput out;
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  const std::wstring wide = L"\u4E2D\u6587 ok\n";
  ASSERT_TRUE(WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr));
  EXPECT_EQ(written, wide.size());
  // Narrow text keeps its bytes, whatever the console's code page says.
  ASSERT_TRUE(SetConsoleOutputCP(936));
  ASSERT_TRUE(WriteConsoleA(console, "\xD6\xD0\n", 3, &written, nullptr));
  ASSERT_TRUE(WriteFile(console, "raw\n", 4, &written, nullptr));
  EXPECT_EQ(out.Text(), "\xE4\xB8\xAD\xE6\x96\x87 ok\n\xD6\xD0\nraw\n");
}

// On Windows a write to a pipe whose reader has gone fails and the program
// goes on; the host's SIGPIPE must not end it instead.
TEST(ConsoleOutput, WriteToAPipeWithoutReaderFails) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const int saved = dup(1);
  dup2(ends[1], 1);
  close(ends[1]);
  DWORD written = 7;
  SetLastError(0);
  const BOOL wrote = WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "line\n", 5, &written, nullptr);
  const DWORD fileError = GetLastError();
  SetLastError(0);
  const BOOL consoleWrote = WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), L"x", 1, &written, nullptr);
  const DWORD consoleError = GetLastError();
  dup2(saved, 1);
  close(saved);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(fileError, static_cast<DWORD>(ERROR_NO_DATA));
  EXPECT_FALSE(consoleWrote);
  EXPECT_EQ(consoleError, static_cast<DWORD>(ERROR_NO_DATA));
  EXPECT_EQ(written, 0u);
}

TEST(ConsoleOutput, DiskFileIsNoConsole) {
  char name[] = "/tmp/winapi-console-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::wstring windowsName = L"Z:" + std::wstring(name, name + sizeof name - 1);
  HANDLE file = CreateFileW(windowsName.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  SetLastError(0);
  EXPECT_FALSE(WriteConsoleW(file, L"x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(file);
  unlink(name);
}

TEST(ConsoleOutput, CodePagesAreKeptAndUnknownOnesRefused) {
  EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
  ASSERT_TRUE(SetConsoleOutputCP(936));
  EXPECT_EQ(GetConsoleOutputCP(), 936u);
  ASSERT_TRUE(SetConsoleCP(CP_UTF8));
  EXPECT_EQ(GetConsoleCP(), static_cast<UINT>(CP_UTF8));
  SetLastError(0);
  EXPECT_FALSE(SetConsoleOutputCP(4242));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetConsoleOutputCP(), 936u);
}

}  // namespace
