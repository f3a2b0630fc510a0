// MultiByteToWideChar / WideCharToMultiByte with UTF-8: lengths, the NUL of
// -1 input, invalid sequences, flags and buffers. Texts stay in the Basic
// Multilingual Plane, where UTF-16 and UTF-32 count alike.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// "é" (2 bytes), "中" (3 bytes): 1 + 2 + 3 = 6 bytes, 3 characters.
const std::string kUtf8 = "a\xC3\xA9\xE4\xB8\xAD";
const std::wstring kWide = L"a\u00E9\u4E2D";

// Converts in two passes: a count with no buffer, then a fill of a string of exactly that size.
// The error is taken after the counting call, where MB_ERR_INVALID_CHARS makes bad input fail with
// 0, which leaves out empty.
std::wstring ToWide(const std::string& bytes, DWORD flags = 0, DWORD* error = nullptr) {
  // Cleared, so a successful count reports 0 rather than an earlier error.
  SetLastError(0);
  const int n = MultiByteToWideChar(CP_UTF8, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (error) *error = GetLastError();
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  if (n) MultiByteToWideChar(CP_UTF8, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

TEST(MultiByteToWideChar, CountsAndConverts) {
  // An explicit length of 6 bytes yields the 3 characters, with no terminator counted.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, kUtf8.data(), 6, nullptr, 0), 3);
  wchar_t buf[8] = {};
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, kUtf8.data(), 6, buf, 8), 3);
  EXPECT_EQ(std::wstring(buf, 3), kWide);
  // -1: up to and including the NUL, which is counted.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, kUtf8.c_str(), -1, nullptr, 0), 4);
  // Filled with '#' so the check below sees a NUL the call wrote, not the zero left over from
  // initialisation.
  std::fill(std::begin(buf), std::end(buf), L'#');
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, kUtf8.c_str(), -1, buf, 8), 4);
  EXPECT_EQ(buf[3], L'\0');
  // A given length converts exactly that, with no NUL added.
  std::fill(std::begin(buf), std::end(buf), L'#');
  // Three bytes are 'a' plus the two bytes of "é", so 2 units come out and buf[2] keeps its '#'.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, kUtf8.data(), 3, buf, 8), 2);
  EXPECT_EQ(buf[2], L'#');
}

// Each case must return 0 and set its own error. The calls are stored as lambdas so each one runs
// right after SetLastError(0).
TEST(MultiByteToWideChar, BadArgumentsAndSmallBuffersFailWithTheirError) {
  wchar_t buf[2];
  struct Case {
    const char* what;
    std::function<int()> call;
    DWORD error;
  } cases[] = {
      {"small buffer", [&] { return MultiByteToWideChar(CP_UTF8, 0, kUtf8.data(), 6, buf, 2); },
       ERROR_INSUFFICIENT_BUFFER},
      {"null input", [&] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, buf, 2); }, ERROR_INVALID_PARAMETER},
      {"empty input", [&] { return MultiByteToWideChar(CP_UTF8, 0, kUtf8.data(), 0, buf, 2); },
       ERROR_INVALID_PARAMETER},
      {"null output", [&] { return MultiByteToWideChar(CP_UTF8, 0, kUtf8.data(), 6, nullptr, 2); },
       ERROR_INVALID_PARAMETER},
      {"unknown code page", [&] { return MultiByteToWideChar(12345, 0, "a", 1, buf, 2); }, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

// Without flags, each malformed sequence must give exactly the listed replacement characters. With
// MB_ERR_INVALID_CHARS the whole conversion must fail with ERROR_NO_UNICODE_TRANSLATION. C0 never
// starts valid UTF-8, so C0 AF gives one replacement for each byte.
TEST(MultiByteToWideChar, InvalidSequencesBecomeReplacementsOrFail) {
  struct Case {
    const char* name;
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {"stray continuation", "a\x80" "b", L"a\uFFFDb"},
      {"invalid byte", "\xFF", L"\uFFFD"},
      {"cut sequence at end", "x\xE4\xB8", L"x\uFFFD"},
      {"cut sequence before ASCII", "\xE4\xB8" "z", L"\uFFFDz"},
      {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToWide(c.bytes), c.wide) << c.name;
    DWORD error = 0;
    EXPECT_TRUE(ToWide(c.bytes, MB_ERR_INVALID_CHARS, &error).empty()) << c.name;
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << c.name;
  }
}

TEST(WideCharToMultiByte, CountsAndConverts) {
  // Three wide units need 1 + 2 + 3 = 6 bytes.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide.data(), 3, nullptr, 0, nullptr, nullptr), 6);
  char buf[16] = {};
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide.data(), 3, buf, 16, nullptr, nullptr), 6);
  EXPECT_EQ(std::string(buf, 6), kUtf8);
  // With -1 the NUL is converted and counted, giving 7.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide.c_str(), -1, nullptr, 0, nullptr, nullptr), 7);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide.c_str(), -1, buf, 16, nullptr, nullptr), 7);
  EXPECT_EQ(buf[6], '\0');

  SetLastError(0);
  // Five bytes cannot hold the 6 needed, and nothing counts as written.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide.data(), 3, buf, 5, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Zero-length input is an invalid parameter, not an empty success.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide.data(), 0, buf, 16, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(WideCharToMultiByte, LoneSurrogateBecomesReplacementOrFails) {
  // 0xD800 is a high surrogate with no low surrogate after it. The default conversion writes EF BF
  // BD, U+FFFD in UTF-8, in its place.
  const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'b'};
  char buf[16];
  const int n = WideCharToMultiByte(CP_UTF8, 0, lone, 3, buf, 16, nullptr, nullptr);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "a\xEF\xBF\xBD" "b");
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, buf, 16, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

}  // namespace
