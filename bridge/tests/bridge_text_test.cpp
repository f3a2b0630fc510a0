#include <gtest/gtest.h>

#include "bridge_text.h"
#include "event_line.h"

namespace {

TEST(JsonEscape, ControlBytesGetShortOrHexEscapesAndAllElseStays) {
  EXPECT_EQ(JsonEscape(L"\b\t\n\f\r\"\\"), R"(\b\t\n\f\r\"\\)");
  EXPECT_EQ(JsonEscape(std::wstring(L"\x00\x01\x1f", 3)), R"(\u0000\u0001\u001f)");
  EXPECT_EQ(JsonEscape(L"\x7f/\x00E9\x4E2D"), "\x7f/\xC3\xA9\xE4\xB8\xAD");
}

// The kind and the code name are fixed texts today; they are escaped all the
// same, as every text value of a line is.
TEST(EventLine, NarrowTextsAreEscapedAsWideOnesAre) {
  EventLine event;
  event.kind = "a\"b\n";
  event.result = ResultCode{1, "C\\\x01"};
  EXPECT_EQ(FormatEventLine(event),
            R"({"kind":"a\"b\n","success":false,"monitorId":"","sourceName":"","requestedIndex":0,"requestedName":"",)"
            R"("code":1,"codeName":"C\\\u0001","message":""})" "\n");
}

TEST(Utf8ToWide, NullEmptyAndInvalidSequences) {
  EXPECT_EQ(Utf8ToWide(nullptr), L"");
  EXPECT_EQ(Utf8ToWide(""), L"");
  EXPECT_EQ(Utf8ToWide("\xE6\x98\xBE\xC3"), L"\x663E\xFFFD");
}

}  // namespace
