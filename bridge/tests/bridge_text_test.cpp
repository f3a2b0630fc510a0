#include <gtest/gtest.h>

#include "bridge_text.h"

namespace {

TEST(JsonEscape, ControlBytesGetShortOrHexEscapesAndAllElseStays) {
  EXPECT_EQ(JsonEscape(L"\b\t\n\f\r\"\\"), R"(\b\t\n\f\r\"\\)");
  EXPECT_EQ(JsonEscape(std::wstring(L"\x00\x01\x1f", 3)), R"(\u0000\u0001\u001f)");
  EXPECT_EQ(JsonEscape(L"\x7f/\x00E9\x4E2D"), "\x7f/\xC3\xA9\xE4\xB8\xAD");
}

TEST(Utf8ToWide, NullEmptyAndInvalidSequences) {
  EXPECT_EQ(Utf8ToWide(nullptr), L"");
  EXPECT_EQ(Utf8ToWide(""), L"");
  EXPECT_EQ(Utf8ToWide("\xE6\x98\xBE\xC3"), L"\x663E\xFFFD");
}

}  // namespace
