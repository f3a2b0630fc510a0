/*
 * Checks the UTF-8 and wide-string conversions: a round trip through four-byte sequences, empty
 * input, embedded NULs, and bytes that are not UTF-8.
 */
#include "text_conversion.h"

#include <gtest/gtest.h>

namespace {

TEST(TextConversion, Utf8RoundTripsBeyondTheBasicPlane) {
  const std::string utf8 = "A\xC3\xA9\xE6\x98\xBE\xF0\x9F\x96\xA5";  // A é 显 🖥
  EXPECT_EQ(WStringToUtf8(Utf8ToWString(utf8)), utf8);
  EXPECT_EQ(Utf8ToWString(""), L"");
  EXPECT_EQ(WStringToUtf8(std::wstring()), "");
}

TEST(TextConversion, TheInterfaceFormStopsAtTheFirstNul) {
  const std::wstring text(L"ab\0cd", 5);
  EXPECT_EQ(WStringToUtf8(text), std::string("ab\0cd", 5));
  // The pointer form reads only up to the first NUL, giving "ab" without the tail.
  EXPECT_EQ(WStringToUtf8(text.c_str()), "ab");
}

TEST(TextConversion, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  EXPECT_EQ(Utf8ToWString("a\xFF" "b"), L"a\xFFFD" L"b");
}

}  // namespace
