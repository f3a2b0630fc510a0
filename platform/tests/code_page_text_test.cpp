// The suite's one conversion between wide text and a code page.
#include "platform/code_page_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(CodePageText, ConvertsTheWholeTextBothWays) {
  // A NUL inside the text and a character beyond the Basic Multilingual
  // Plane (two wide units on Windows, one here) come through.
  const std::string utf8 = "a\0\xC3\xA9\xF0\x9F\x96\xA5"s;
  const std::wstring wide = L"a\0\u00E9\U0001F5A5"s;
  EXPECT_EQ(platform::ToWide(utf8, CP_UTF8), wide);
  EXPECT_EQ(platform::ToNarrow(wide, CP_UTF8), utf8);
}

TEST(CodePageText, EmptyOrFailedConversionsGiveEmptyText) {
  EXPECT_EQ(platform::ToWide("", CP_UTF8), L"");
  EXPECT_EQ(platform::ToNarrow(L"", CP_UTF8), "");
  constexpr UINT kNoSuchCodePage = 12345;
  EXPECT_EQ(platform::ToWide("a", kNoSuchCodePage), L"");
  EXPECT_EQ(platform::ToNarrow(L"a", kNoSuchCodePage), "");
}

}  // namespace
