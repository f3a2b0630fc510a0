// The EDID list's own EDID reading: the identity fields, the summary on
// standard output, and hostile blocks that must never be read past.
#include "edid_info.h"

#include <gtest/gtest.h>

#include <vector>

#include "edid_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The headings and messages are raw bytes, compared byte for byte with the captured standard
// output.
constexpr char kBasicHeading[] = "=== \xCF\xD4\xCA\xBE\xC6\xF7\xBB\xF9\xB1\xBE\xD0\xC5\xCF\xA2 ===\n";
constexpr char kModeHeading[] = "=== \xCF\xD4\xCA\xBE\xC6\xF7\xB5\xB1\xC7\xB0\xC4\xA3\xCA\xBD ===\n";
// The literal is split at "EDID" because E and D are hex digits: written straight on, they would
// run into the \xD3 escape.
constexpr char kNoMode[] = "\xCE\xDE\xB7\xA8\xB4\xD3" "EDID" "\xBB\xF1\xC8\xA1\xCF\xD4\xCA\xBE\xC4\xA3\xCA\xBD\n";
constexpr char kInvalidHeader[] = "EDID\xCA\xFD\xBE\xDD\xCE\xDE\xD0\xA7\n";

// The product code is printed in lower-case hex without leading zeros, so 3374 appears as "d2e",
// and zero as "0".
std::string Summary(const std::string& letters, const std::string& product, const std::string& mode) {
  return kBasicHeading + std::string("\xD6\xC6\xD4\xEC\xC9\xCC: ") + letters + "\n\xB2\xFA\xC6\xB7" "ID: 0x" + product +
         "\n\n" + mode;
}

std::string FullHdMode() {
  return kModeHeading + std::string("\xB7\xD6\xB1\xE6\xC2\xCA: 1920 \xA1\xC1 1080\n\xCB\xA2\xD0\xC2\xC2\xCA: 60.00 Hz\n");
}

// The fixture's base block: name "Studio 27", serial "SN-0042", 60 x 34 cm, 1920 x 1080 at 60 Hz.
// Bytes 8 to 11 are zero, which gives "@@@" and product 0.
Bytes Block() { return test::EdidBlock("Studio 27", "SN-0042"); }

Bytes Cut(Bytes bytes, std::size_t length) {
  bytes.resize(length);
  return bytes;
}

Bytes With(Bytes bytes, std::size_t at, const Bytes& patch) {
  // A patch that runs past the end grows the block, and the new bytes are zero.
  if (bytes.size() < at + patch.size()) bytes.resize(at + patch.size());
  std::copy(patch.begin(), patch.end(), bytes.begin() + at);
  return bytes;
}

// A display descriptor at `at` with `tag` and the 13 text bytes as given.
Bytes Descriptor(Bytes bytes, std::size_t at, std::uint8_t tag, const std::string& text) {
  Bytes d = {0, 0, 0, tag, 0};
  d.insert(d.end(), text.begin(), text.end());
  // Unlike DescriptorText, no line feed is added: a 13-letter text fills every byte, and a shorter
  // one is padded with blanks to 18.
  d.resize(18, 0x20);
  return With(std::move(bytes), at, d);
}

struct Case {
  const char* name;
  Bytes edid;
  bool parsed;
  EdidInfo info;
  std::string printed;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EdidInfoReading : public ::testing::TestWithParam<Case> {};

TEST_P(EdidInfoReading, FillsTheRecordAndPrintsTheSummary) {
  const Case& c = GetParam();
  EdidInfo info;
  testing::internal::CaptureStdout();
  // An empty case passes a null pointer with size 0, so the null input is tested as well.
  EXPECT_EQ(ParseEdidInfo(c.edid.empty() ? nullptr : c.edid.data(), c.edid.size(), info), c.parsed);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
  EXPECT_EQ(info.manufacturerId, c.info.manufacturerId);
  EXPECT_EQ(info.productCode, c.info.productCode);
  EXPECT_EQ(info.monitorName, c.info.monitorName);
  EXPECT_EQ(info.serialText, c.info.serialText);
}

// In Identity, bytes 8 and 9 (0x0443) hold three 5-bit letters, 1, 2 and 3, read as "ABC". Bytes
// 10 and 11 are little-endian, 0x0D2E = 3374.
INSTANTIATE_TEST_SUITE_P(
    Edid, EdidInfoReading,
    ::testing::Values(
        Case{"NoBytes", {}, false, {}, "Invalid EDID data.\n"},
        Case{"ShorterThanTheBaseBlock", Cut(Block(), 127), false, {}, "Invalid EDID data.\n"},
        Case{"Identity", With(Block(), 8, {0x04, 0x43, 0x2E, 0x0D}), true, {"ABC", 3374, "Studio 27", "SN-0042"},
             Summary("ABC", "d2e", FullHdMode())},
        Case{"WrongHeaderIsStillRead", With(With(Block(), 0, {0x01}), 8, {0x04, 0x43}), true,
             {"ABC", 0, "Studio 27", "SN-0042"}, kInvalidHeader},
        // The checksum is not the reader's business: a block that fails it
        // is read like any other.
        Case{"WrongChecksum", With(Block(), 127, {0x5A}), true, {"@@@", 0, "Studio 27", "SN-0042"},
             Summary("@@@", "0", FullHdMode())},
        // Extensions the count promises but the bytes lack are never looked at.
        Case{"ExtensionsPastTheData", With(Block(), 126, {0xFF}), true, {"@@@", 0, "Studio 27", "SN-0042"},
             Summary("@@@", "0", FullHdMode())},
        Case{"NamesWithoutTerminatorFillAllThirteenBytes",
             Descriptor(Descriptor(Block(), 72, 0xFC, "ABCDEFGHIJKLM"), 90, 0xFF, "0123456789012"), true,
             {"@@@", 0, "ABCDEFGHIJKLM", "0123456789012"}, Summary("@@@", "0", FullHdMode())},
        Case{"TrailingBlanksAreCutNotLeadingOnes", Descriptor(Block(), 90, 0xFC, "  Ten Letter\n \t\r"), true,
             {"@@@", 0, "  Ten Letter", "SN-0042"}, Summary("@@@", "0", FullHdMode())},
        Case{"ANameOfBlanksIsEmpty", Descriptor(Block(), 90, 0xFC, "\n            "), true, {"@@@", 0, "", "SN-0042"},
             Summary("@@@", "0", FullHdMode())},
        Case{"TheLastSerialWins", Descriptor(Block(), 108, 0xFF, "SECOND\n"), true, {"@@@", 0, "Studio 27", "SECOND"},
             Summary("@@@", "0", FullHdMode())},
        Case{"NoTiming", With(Block(), 54, {0, 0, 0, 0x10}), true, {"@@@", 0, "Studio 27", "SN-0042"},
             Summary("@@@", "0", kNoMode)},
        Case{"TimingWithoutTotal", test::EdidBlock("Studio 27", "SN-0042", 60, 34, {0, 1080, 0, 45, 14850}), true,
             {"@@@", 0, "Studio 27", "SN-0042"}, Summary("@@@", "0", kNoMode)}));

TEST(EdidTiming, TheFirstTimingWithATotalCounts) {
  // A zero total keeps its size but not the flag, and the next timing counts.
  Bytes edid = test::EdidBlock("A", "B", 60, 34, {0, 1080, 0, 45, 14850});
  // Read as a timing: clock 0x3A02 = 14850, width 0x780 = 1920 with blank 0x118 = 280, and height
  // 0x438 = 1080 with blank 45, which comes to 60 Hz.
  edid = With(edid, 72, {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40});  // 1920 x 1080, 148.5 MHz
  DetailedTiming timing = ParseDetailedTiming(edid.data(), edid.size());
  EXPECT_TRUE(timing.valid);
  EXPECT_EQ(timing.width, 1920);
  EXPECT_EQ(timing.height, 1080);
  EXPECT_NEAR(timing.refreshRate, 60.0, 1e-9);

  edid = test::EdidBlock("A", "B", 60, 34, {0, 1080, 0, 45, 14850});
  timing = ParseDetailedTiming(edid.data(), edid.size());
  // With no other timing present, the zero-total timing gives back its height but is not marked
  // valid.
  EXPECT_FALSE(timing.valid);
  EXPECT_EQ(timing.height, 1080);

  edid[0] = 0x01;  // wrong header
  // A wrong header, a length under 128 and a null pointer each give a zero height.
  EXPECT_EQ(ParseDetailedTiming(edid.data(), edid.size()).height, 0);
  EXPECT_EQ(ParseDetailedTiming(edid.data(), 100).height, 0);
  EXPECT_EQ(ParseDetailedTiming(nullptr, 0).height, 0);
}

}  // namespace
