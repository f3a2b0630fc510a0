// Code pages in our layer: the ANSI code page is UTF-8, and UTF-8 keeps the
// documented Windows rules that Wine does not enforce.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

TEST(AnsiCodePage, IsUtf8) {
  EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
  EXPECT_EQ(GetOEMCP(), static_cast<UINT>(CP_UTF8));
  wchar_t buf[4];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "\xC3\xA9", 2, buf, 4), 1);
  EXPECT_EQ(buf[0], L'\u00E9');
  // The ANSI pages take a default character; UTF-8 never needs it.
  BOOL used = TRUE;
  char narrow[8];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\u00E9", 1, narrow, 8, "?", &used), 2);
  EXPECT_FALSE(used);
  const wchar_t lone = static_cast<wchar_t>(0xDC00);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, &lone, 1, narrow, 8, "?", &used), 3);
  EXPECT_TRUE(used);
}

// Host names need not be UTF-8: the ANSI page keeps each byte of an
// ill-formed sequence as a wide unit of its own and gives it back, where
// UTF-8 keeps Windows' replacement character.
TEST(AnsiCodePage, BytesOutsideUtf8GoThereAndBack) {
  const std::string bytes = "a\xFE\xE4\xB8z\xC3\xA9\xFF";
  wchar_t wide[16];
  const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide, 16);
  ASSERT_EQ(n, 7);
  EXPECT_EQ(std::wstring(wide, 7), (std::wstring{L'a', wchar_t(0xDCFE), wchar_t(0xDCE4), wchar_t(0xDCB8), L'z', L'\u00E9',
                                                 wchar_t(0xDCFF)}));
  char narrow[16];
  BOOL used = TRUE;
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, WC_ERR_INVALID_CHARS, wide, n, narrow, 16, nullptr, &used), 8);
  EXPECT_EQ(std::string(narrow, 8), bytes);
  EXPECT_FALSE(used);
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide, 16), 6);
  EXPECT_EQ(std::wstring(wide, 6), L"a\uFFFD\uFFFDz\u00E9\uFFFD");
}

TEST(Utf8CodePage, RefusesFlagsAndDefaultCharacterArguments) {
  wchar_t wide[4];
  char narrow[8];
  BOOL used = FALSE;
  struct Case {
    const char* what;
    std::function<int()> call;
    DWORD error;
  } cases[] = {
      {"MB_PRECOMPOSED", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 4); },
       ERROR_INVALID_FLAGS},
      {"WC_NO_BEST_FIT_CHARS",
       [&] { return WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, L"a", 1, narrow, 8, nullptr, nullptr); },
       ERROR_INVALID_FLAGS},
      {"default character", [&] { return WideCharToMultiByte(CP_UTF8, 0, L"a", 1, narrow, 8, "?", nullptr); },
       ERROR_INVALID_PARAMETER},
      {"used default flag", [&] { return WideCharToMultiByte(CP_UTF8, 0, L"a", 1, narrow, 8, nullptr, &used); },
       ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST(Utf8CodePage, EachMaximalSubpartOfABadSequenceIsOneReplacement) {
  // An encoded surrogate: ED cannot be followed by A0, so the three bytes
  // are three subparts (the Unicode Standard's recommendation).
  wchar_t buf[4];
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xED\xA0\x80", 3, buf, 4), 3);
  EXPECT_EQ(std::wstring(buf, 3), L"\uFFFD\uFFFD\uFFFD");
  // An astral character is one wide unit here, two on Windows.
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, buf, 4), 1);
  EXPECT_EQ(buf[0], static_cast<wchar_t>(0x1F600));
}

}  // namespace
