// The maker's DDC/CI frame, the reply decoders and the EDID rules, byte for
// byte.
#include "vendor_ddc_packet.h"

#include <gtest/gtest.h>

#include "edid.h"
#include "edid_fixture.h"
#include "log_capture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each case holds the frame as its builder returns it, with the last byte still zero, and the
// bytes it must become once sealed.
struct FrameCase {
  const char* name;
  DdcFrame frame;
  Bytes expected;
};

// gtest calls this to name a parameter in failure output, so a case shows as its name rather than
// as a dump of its bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class Frames : public ::testing::TestWithParam<FrameCase> {};

// Sealed, as a path writes it.
TEST_P(Frames, AreTheExactBytesWithTheXorOfTheAddressAndAllBefore) {
  // A copy, because SealFrame writes into the frame in place and GetParam gives a const reference.
  DdcFrame frame = GetParam().frame;
  EXPECT_EQ(frame.back(), 0);  // left for the path to fill
  SealFrame(frame);
  EXPECT_EQ(frame, GetParam().expected);
}

// Expected checksum: 0x6E XORed with every frame byte. For GetVcp,
// 0x6E^0x51^0x85^0x55^0x01^0x10^0x00^0x00 works out to 0xFE, the last byte of that case.
constexpr std::uint8_t X(std::initializer_list<std::uint8_t> bytes) {
  std::uint8_t sum = 0x6E;
  for (auto b : bytes) sum ^= b;
  return sum;
}

// The second byte is 0x80 plus the count of bytes between it and the checksum: GetVcp has 0x85 for
// five, Capabilities 0x84 for four, and the longest text 0xFF for 3 + 124 = 127.
INSTANTIATE_TEST_SUITE_P(
    DdcFrame, Frames,
    ::testing::Values(
        FrameCase{"GetVcp", GetVcpFrame(0x10), {0x51, 0x85, 0x55, 0x01, 0x10, 0x00, 0x00, 0xFE}},
        FrameCase{"SetVcpWhole", SetVcpFrame(0x10, 0x01, 0x32),
                  {0x51, 0x85, 0x55, 0x03, 0x10, 0x01, 0x32, X({0x51, 0x85, 0x55, 0x03, 0x10, 0x01, 0x32})}},
        FrameCase{"Capabilities", CapabilitiesFrame(3, 0xA0),
                  {0x51, 0x84, 0x55, 0x30, 0x03, 0xA0, X({0x51, 0x84, 0x55, 0x30, 0x03, 0xA0})}},
        FrameCase{"SetText", *SetVcpTextFrame(0x10, "AB"),
                  {0x51, 0x85, 0x55, 0x03, 0x10, 0x41, 0x42, X({0x51, 0x85, 0x55, 0x03, 0x10, 0x41, 0x42})}},
        FrameCase{"SetLongestText", *SetVcpTextFrame(0x10, std::string(124, 'x')),
                  [] {
                    Bytes b{0x51, 0xFF, 0x55, 0x03, 0x10};
                    b.insert(b.end(), 124, 'x');
                    // XORing an even number of equal bytes gives zero, so only the header bytes
                    // remain.
                    b.push_back(0x6E ^ 0x51 ^ 0xFF ^ 0x55 ^ 0x03 ^ 0x10);  // 124 x's cancel out
                    return b;
                  }()}),
    [](const auto& info) { return std::string(info.param.name); });

// 125 characters would need a count of 3 + 125 = 128, which the seven bits under 0x80 cannot hold.
TEST(DdcFrame, ATextTheLengthByteCannotTellIsRefused) { EXPECT_FALSE(SetVcpTextFrame(0x10, std::string(125, 'x'))); }

// A reply of `size` zero bytes, with the source at index 0, the length byte at 1 and the text from
// index 7; `size` stands for the number of bytes the read returned.
Bytes TextReply(std::uint8_t source, std::uint8_t length, Bytes text, std::size_t size) {
  Bytes reply(size, 0);
  reply[0] = source;
  reply[1] = length;
  std::copy(text.begin(), text.end(), reply.begin() + 7);
  return reply;
}

// An empty `log` means no log line is checked.
struct TextCase {
  const char* name;
  Bytes reply;
  std::optional<std::string> text;
  const char* log;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextReplies : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextReplies, GiveHexTextOrAreRefusedWithALogLine) {
  test::LogCapture::Install();
  EXPECT_EQ(VcpTextOfReply(GetParam().reply), GetParam().text);
  if (*GetParam().log) {
    ASSERT_FALSE(test::LogCapture::Lines().empty());
    EXPECT_EQ(test::LogCapture::Lines().back(), GetParam().log);
  }
}

// The cases show a text length of the length byte minus 0x85: 0x88 gives 3, 0x86 gives 1, 0x85
// gives 0, 0x40 gives -69 and 0xFF gives 122. A length of zero or less is refused. 122 bytes from
// index 7 end at 129, which fits in a 131-byte read but not in a 128-byte one.
INSTANTIATE_TEST_SUITE_P(
    VcpText, TextReplies,
    ::testing::Values(
        TextCase{"ThreeBytes", TextReply(0x6E, 0x88, {0x31, 0x32, 0x33}, 131), "31 32 33", ""},
        TextCase{"OneByteAboveSeven", TextReply(0x6E, 0x86, {0xF0}, 128), "F0", ""},
        TextCase{"LengthZero", TextReply(0x6E, 0x85, {}, 131), std::nullopt,
                 "ERROR GetStrCapablitiy invalid response length: 0"},
        TextCase{"LengthBelowZero", TextReply(0x6E, 0x40, {}, 131), std::nullopt,
                 "ERROR GetStrCapablitiy invalid response length: -69"},
        TextCase{"LongestLengthFitsTheAmdRead", TextReply(0x6E, 0xFF, Bytes(122, 0x41), 131),
                 BytesToHex(Bytes(122, 0x41).data(), 122), ""},
        TextCase{"LongestLengthPassesTheIntelRead", TextReply(0x6E, 0xFF, Bytes(121, 0x41), 128), std::nullopt,
                 "ERROR GetStrCapablitiy invalid response length: 122"},
        TextCase{"WrongSource", TextReply(0x6F, 0x88, {1, 2, 3}, 512), std::nullopt,
                 "ERROR GetStrCapablitiy invalid response, readBytes[0] != 0x6E"}),
    [](const auto& info) { return std::string(info.param.name); });

// The maximum is read from bytes 6-7 (0x01, 0x90 = 400) and the current value from bytes 8-9 (0x01
// << 8 | 0x32 = 306).
TEST(VcpValue, WidensBeforeCombining) {
  const Bytes reply{0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x01, 0x90, 0x01, 0x32, 0x00};
  EXPECT_EQ(VcpValue(reply), 306);
  EXPECT_EQ(VcpMaximum(reply), 400);
}

// A 37-byte capabilities reply: the source 0x6E, 0xE3 at index 2 (the byte IsCapabilitiesReply
// looks at), and up to 32 text bytes from index 5, with the rest left zero.
std::array<std::uint8_t, 37> Chunk(const std::string& text) {
  std::array<std::uint8_t, 37> reply{};
  reply[0] = 0x6E;
  reply[2] = 0xE3;
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 32), reply.begin() + 5);
  return reply;
}

TEST(CapabilitiesChunk, CountsUpToAndWithTheFirstZeroOrAllThirtyTwo) {
  std::string text;
  // The count includes the terminating zero: "bcdefgh" gives 7 + 1 = 8, and the zero is appended
  // to the text as well.
  EXPECT_EQ(AppendCapabilitiesChunk(text, Chunk(std::string(31, 'a'))), 32u);  // its zero is the 32nd byte
  EXPECT_EQ(AppendCapabilitiesChunk(text, Chunk("bcdefgh")), 8u);
  EXPECT_EQ(text, std::string(31, 'a') + '\0' + "bcdefgh" + '\0');
  EXPECT_EQ(AppendCapabilitiesChunk(text, Chunk(std::string(32, 'z'))), 32u);
  EXPECT_TRUE(IsCapabilitiesReply(Chunk("")));
  auto wrong = Chunk("");
  wrong[2] = 0xE2;
  EXPECT_FALSE(IsCapabilitiesReply(wrong));
}

TEST(BytesToHex, UpperCaseWithOneBlankBetween) {
  const std::uint8_t bytes[] = {0x41, 0x0B};
  EXPECT_EQ(BytesToHex(bytes, 2), "41 0B");
  EXPECT_EQ(BytesToHex(bytes, 0), "");
}

TEST(Edid, DescriptorTextsKeepTheirLineFeedAndBlanks) {
  const auto edid = test::EdidBlock("ABC", "SN 1/2");
  int w = 0, h = 0;
  // The descriptor's 13 text bytes are returned whole: "ABC", the line feed, then the blank
  // padding.
  EXPECT_EQ(EdidModelName(edid.data(), 128), "ABC\n         ");
  EXPECT_EQ(EdidSerialText(edid.data(), 128, w, h), "SN 1/2\n      ");
  EXPECT_EQ(w, 60);
  EXPECT_EQ(h, 34);
  // A thirteen-letter name fills its descriptor without an end.
  EXPECT_EQ(EdidModelName(test::EdidBlock("ABCDEFGHIJKLM", "").data(), 128), "ABCDEFGHIJKLM");
  // Too short for any descriptor, and a descriptor that does not fit.
  EXPECT_EQ(EdidModelName(edid.data(), 71), "");
  EXPECT_EQ(EdidModelName(edid.data(), 107), "");
}

// The search goes 54, 72 … 126, 144, so a name descriptor at 144 in the second block is reached.
TEST(Edid, ALongerBlockIsSearchedOnInEighteenByteSteps) {
  auto edid = test::EdidBlock("", "");
  edid[90 + 3] = 0x10;  // no name in the base block
  // Every other byte is filled with 0x01, so no other slot reads as a descriptor.
  edid.resize(256, 0x01);
  for (int i = 0; i < 18; ++i) edid[144 + i] = 0;
  edid[144 + 3] = 0xFC;
  const auto text = test::DescriptorText("Second");
  std::copy(text.begin(), text.end(), edid.begin() + 149);
  EXPECT_EQ(EdidModelName(edid.data(), 256), "Second\n      ");
}

// The refresh rate is the pixel clock over the total width times the total height, with totals of
// active plus blanking, as in the 4000 x 2222 case below.
TEST(Edid, PreferredTimingAndItsRefresh) {
  std::uint32_t w = 0, h = 0, refresh = 0;
  EdidPreferredTiming(test::EdidBlock("", "").data(), w, h, refresh);
  EXPECT_EQ(w, 1920u);
  EXPECT_EQ(h, 1080u);
  EXPECT_EQ(refresh, 60u);
  EdidPreferredTiming(test::EdidBlock("", "", 0, 0, {3840, 2160, 160, 62, 53325}).data(), w, h, refresh);
  EXPECT_EQ(refresh, 60u);  // 533.25 MHz over 4000 x 2222: 59.998
  // A zero clock gives a refresh of 0.
  EdidPreferredTiming(test::EdidBlock("", "", 0, 0, {1920, 1080, 280, 45, 0}).data(), w, h, refresh);
  EXPECT_EQ(refresh, 0u);
  // A clock without a size gives no refresh rather than a division by zero.
  EdidPreferredTiming(test::EdidBlock("", "", 0, 0, {0, 0, 0, 0, 14850}).data(), w, h, refresh);
  EXPECT_EQ(refresh, 0u);
}

}  // namespace
