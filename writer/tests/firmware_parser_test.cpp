/*
 * Exercises the two firmware parsers and the factory that picks between them. An IMG file starts
 * with a header of at least 64 bytes: the magic VIZ5, four version bytes, then little-endian size,
 * checksum and offset fields at bytes 8, 12 and 16. A BIN file is taken whole. Files are written
 * into a scratch folder and parsed from disk, except in the ParseFromMemory test. The tests pin
 * size limits, refusals and their exact log lines, and how CanParse reads a file name.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "writer/domain/firmware_parser.h"
#include "writer_test_support.h"

namespace {

using writer::core::ErrorCode;
using writer::domain::BinFirmwareParser;
using writer::domain::FirmwareFormat;
using writer::domain::FirmwareParserFactory;
using writer::domain::IFirmwareParser;
using writer::domain::ImgFirmwareParser;
using writer_test::Narrow;

using Bytes = std::vector<std::uint8_t>;

// Writes value little-endian: 0x12345678 at offset 8 becomes bytes 78 56 34 12 at offsets 8 to 11.
void PutLe32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// An IMG file of `length` bytes whose payload bytes count up from 0.
Bytes Img(std::size_t length, std::uint32_t sizeField, std::uint32_t offsetField,
          std::array<std::uint8_t, 4> version = {1, 0, 2, 10}, std::uint32_t checksum = 0xDEADBEEF) {
  // Because the bytes count up from 0, a payload byte's value shows its file position modulo 256;
  // the header fields written next overwrite bytes 0 to 19.
  Bytes bytes(length);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  std::copy_n("VIZ5", 4, bytes.begin());
  std::copy(version.begin(), version.end(), bytes.begin() + 4);
  PutLe32(bytes, 8, sizeField);
  PutLe32(bytes, 12, checksum);
  PutLe32(bytes, 16, offsetField);
  return bytes;
}

Bytes Filled(std::size_t length, std::uint8_t value) { return Bytes(length, value); }

Bytes StartingWith(std::string_view start, std::size_t length) {
  Bytes bytes(length, 0x11);
  std::copy(start.begin(), start.end(), bytes.begin());
  return bytes;
}

class FirmwareFiles : public ::testing::Test {
 protected:
  std::string Write(const std::wstring& name, const Bytes& bytes) {
    // Narrow turns the wide scratch path into the narrow string the parsers take.
    const std::string path = Narrow(folder_ / name);
    writer_test::WriteBytes(path, bytes);
    return path;
  }
  test::ScratchFolder folder_{writer_test::ScratchName(L"firmware")};
};

// What ParseAuto makes of a file, by content only.
struct AutoCase {
  const char* label;
  Bytes content;
  ErrorCode error;  // Success: parsed
  FirmwareFormat format;
  std::size_t dataSize;
  std::uint32_t sizeField;
};

// A file that begins with the exact magic VIZ5 is handled as IMG, so 63 such bytes are refused for
// a short header rather than read as BIN. Anything else, such as lower-case viz5 or just 3 bytes,
// is BIN, and only an empty file fails.
TEST_F(FirmwareFiles, ParseAutoChoosesByContent) {
  // Offset 0 means the payload starts at byte 64. The payload runs from its start to the end of
  // the file, and the size field must not exceed it, so Img(100, 37, 0) with 36 payload bytes is
  // refused. When the start is at or past the end of the file, as with header only or offset 100
  // of 100, data is the whole file.
  const AutoCase cases[] = {
      {"img with default offset", Img(100, 36, 0), ErrorCode::Success, FirmwareFormat::Img, 36, 36},
      {"img with explicit offset", Img(200, 100, 100), ErrorCode::Success, FirmwareFormat::Img, 100, 100},
      {"img size below payload", Img(100, 10, 0), ErrorCode::Success, FirmwareFormat::Img, 36, 10},
      {"img offset past the end", Img(1000, 1000, 4096), ErrorCode::Success, FirmwareFormat::Img, 1000, 1000},
      {"img size beyond payload", Img(100, 37, 0), ErrorCode::InvalidFileFormat, {}, 0, 0},
      {"img huge size field", Img(4096, 0xFFFFFFFF, 0), ErrorCode::InvalidFileFormat, {}, 0, 0},
      {"img offset at the end", Img(100, 100, 100), ErrorCode::Success, FirmwareFormat::Img, 100, 100},
      {"img header only", Img(64, 0, 0), ErrorCode::Success, FirmwareFormat::Img, 64, 0},
      {"63 bytes of img", Img(63, 0, 0), ErrorCode::InvalidFileFormat, {}, 0, 0},
      {"63 bytes of bin", StartingWith("ABCD", 63), ErrorCode::Success, FirmwareFormat::Bin, 63, 63},
      {"3 bytes", Bytes{'N', 'V', 'T'}, ErrorCode::Success, FirmwareFormat::Bin, 3, 3},
      {"lower-case magic", StartingWith("viz5", 100), ErrorCode::Success, FirmwareFormat::Bin, 100, 100},
      {"empty", Bytes{}, ErrorCode::InvalidFileFormat, {}, 0, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own file name, so no case reads another case's file.
    const std::string path = Write(L"case" + std::to_wstring(n++) + L".dat", c.content);
    const auto parsed = FirmwareParserFactory::ParseAuto(path);
    if (c.error != ErrorCode::Success) {
      ASSERT_FALSE(parsed.has_value()) << c.label;
      EXPECT_EQ(parsed.error(), c.error) << c.label;
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << c.label << ": " << static_cast<int>(parsed.error());
    EXPECT_EQ(parsed->format, c.format) << c.label;
    EXPECT_EQ(parsed->data.size(), c.dataSize) << c.label;
    EXPECT_EQ(parsed->size, c.sizeField) << c.label;
    // In every parsed case the size field is no larger than the data handed back.
    EXPECT_LE(parsed->size, parsed->data.size()) << c.label;
  }
}

TEST_F(FirmwareFiles, ImgPayloadStartsAtTheOffsetAndCarriesTheHeader) {
  const auto parsed = FirmwareParserFactory::ParseAuto(Write(L"fw.img", Img(100, 36, 0, {2, 1, 0, 255}, 0x1234)));
  ASSERT_TRUE(parsed.has_value());
  // Byte 64 is the first payload byte and, from the counting fill, holds 64; the last of the 100
  // bytes holds 99.
  EXPECT_EQ(parsed->data.front(), 64);
  EXPECT_EQ(parsed->data.back(), 99);
  // The four version bytes print in decimal, joined by dots.
  EXPECT_EQ(parsed->version, "2.1.0.255");
  EXPECT_EQ(parsed->checksum, 0x1234u);  // carried, never checked

  // An offset past the end gives the whole file, header included.
  const auto whole = FirmwareParserFactory::ParseAuto(Write(L"far.img", Img(1000, 1000, 4096)));
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->data[0], 'V');
}

TEST_F(FirmwareFiles, BinIsTheWholeFileWithItsByteSum) {
  const auto parsed = FirmwareParserFactory::ParseAuto(Write(L"ff.bin", Filled(4, 0xFF)));
  ASSERT_TRUE(parsed.has_value());
  // The BIN checksum is the plain byte sum: four 0xFF bytes give 4 × 255 = 1020 = 0x3FC. BIN files
  // carry no version.
  EXPECT_EQ(parsed->checksum, 0x3FCu);
  EXPECT_EQ(parsed->size, 4u);
  EXPECT_EQ(parsed->version, "");
  EXPECT_EQ(parsed->format, FirmwareFormat::Bin);
  EXPECT_EQ(parsed->data, Filled(4, 0xFF));
}

TEST_F(FirmwareFiles, TheSizeLimitIsSixteenMebibytes) {
  // 16 MiB is allowed and one byte more is FileTooLarge. At the limit the all-0x01 file sums to
  // exactly kLimit, so the checksum holds more than 16 bits.
  constexpr std::size_t kLimit = 16u * 1024 * 1024;
  const auto atLimit = FirmwareParserFactory::ParseAuto(Write(L"limit.bin", Filled(kLimit, 0x01)));
  ASSERT_TRUE(atLimit.has_value());
  EXPECT_EQ(atLimit->checksum, kLimit);

  const auto over = FirmwareParserFactory::ParseAuto(Write(L"over.bin", Filled(kLimit + 1, 0x01)));
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error(), ErrorCode::FileTooLarge);

  // The limit counts the whole file length for IMG too, since this file's size field is 0.
  Bytes img = Img(kLimit + 1, 0, 0);
  const auto overImg = FirmwareParserFactory::ParseAuto(Write(L"over.img", img));
  ASSERT_FALSE(overImg.has_value());
  EXPECT_EQ(overImg.error(), ErrorCode::FileTooLarge);
}

TEST_F(FirmwareFiles, ParsersHonourTheirOwnMaximum) {
  const std::string path = Write(L"small.bin", Filled(100, 0));
  // The constructor argument is the parser's maximum file size, which SetMaxFileSize replaces. A
  // 100-byte file fails at 99 and passes at 100, so the limit is inclusive.
  BinFirmwareParser bin(99);
  EXPECT_EQ(bin.Parse(path).error(), ErrorCode::FileTooLarge);
  bin.SetMaxFileSize(100);
  EXPECT_TRUE(bin.Parse(path).has_value());
}

TEST_F(FirmwareFiles, MissingFilesAreNotFound) {
  const std::string missing = Narrow(folder_ / L"missing.bin");
  EXPECT_EQ(FirmwareParserFactory::ParseAuto(missing).error(), ErrorCode::FileNotFound);
  EXPECT_EQ(BinFirmwareParser().Parse(missing).error(), ErrorCode::FileNotFound);
  EXPECT_EQ(ImgFirmwareParser().Parse(missing).error(), ErrorCode::FileNotFound);
}

TEST_F(FirmwareFiles, EachParserRefusesWhatIsNotItsFormat) {
  // IMG needs the magic and 64 bytes, while BIN needs only one byte or more.
  EXPECT_EQ(ImgFirmwareParser().Parse(Write(L"bin-as.img", Filled(100, 0))).error(), ErrorCode::InvalidFileFormat);
  EXPECT_EQ(ImgFirmwareParser().Parse(Write(L"short.img", Img(63, 0, 0))).error(), ErrorCode::InvalidFileFormat);
  EXPECT_EQ(BinFirmwareParser().Parse(Write(L"empty.bin", {})).error(), ErrorCode::InvalidFileFormat);
  // The BIN parser takes an IMG as it stands.
  EXPECT_EQ(BinFirmwareParser().Parse(Write(L"img-as.bin", Img(100, 36, 0)))->data.size(), 100u);
}

// Each refusal of a file is one Error line in the parser's own words.
TEST_F(FirmwareFiles, RefusalsAreLoggedInTheParsersWords) {
  struct Refusal {
    IFirmwareParser* parser;
    std::string path;
    ErrorCode error;
    std::string line;
  };
  BinFirmwareParser bin(99);
  ImgFirmwareParser img(99);
  const std::string missing = Narrow(folder_ / L"missing.bin");
  // Only the BIN too-large line gives both sizes. The IMG line ends after its text, and the check
  // below fails if anything follows it.
  const Refusal refusals[] = {
      {&bin, missing, ErrorCode::FileNotFound, "[error] BinFirmwareParser::Parse() - file not found: " + missing},
      {&img, missing, ErrorCode::FileNotFound, "[error] ImgFirmwareParser::Parse() - file not found: " + missing},
      {&bin, Write(L"empty.bin", {}), ErrorCode::InvalidFileFormat, "[error] BinFirmwareParser::Parse() - file is empty"},
      {&img, Write(L"short.img", Img(63, 0, 0)), ErrorCode::InvalidFileFormat,
       "[error] ImgFirmwareParser::Parse() - file too small for IMG header"},
      {&bin, Write(L"big.bin", Filled(100, 0)), ErrorCode::FileTooLarge,
       "[error] BinFirmwareParser::Parse() - file too large: 100 > 99"},
      {&img, Write(L"big.img", Img(100, 36, 0)), ErrorCode::FileTooLarge,
       "[error] ImgFirmwareParser::Parse() - file too large"},
  };
  for (const auto& refusal : refusals) {
    // Created inside the loop so that each refusal is searched for in its own log.
    writer_test::LogFile log;
    EXPECT_EQ(refusal.parser->Parse(refusal.path).error(), refusal.error) << refusal.line;
    const std::string text = log.Text();
    const std::size_t at = text.find(refusal.line);
    ASSERT_NE(at, std::string::npos) << refusal.line;
    // The whole line, nothing after it.
    EXPECT_TRUE(text.find_first_of("\r\n", at) == at + refusal.line.size()) << refusal.line;
  }
}

TEST(FirmwareMemory, ParsesBytesAlreadyRead) {
  const Bytes img = Img(100, 36, 0);
  // ParseFromMemory applies the same rules to bytes already in memory: 64 zero bytes lack the
  // magic and are refused, and {1, 2, 3} sums to 6.
  const auto parsed = ImgFirmwareParser().ParseFromMemory(img);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->data.size(), 36u);
  EXPECT_EQ(ImgFirmwareParser().ParseFromMemory(Bytes(64, 0)).error(), ErrorCode::InvalidFileFormat);
  EXPECT_EQ(BinFirmwareParser().ParseFromMemory(Bytes{}).error(), ErrorCode::InvalidFileFormat);
  EXPECT_EQ(BinFirmwareParser().ParseFromMemory(Bytes{1, 2, 3})->checksum, 6u);
}

TEST(FirmwareNames, CanParseGoesByTheLastDotOfThePath) {
  struct Case {
    const char* path;
    bool bin;
    bool img;
  };
  // Only the text after the last dot counts, compared without regard to case. In C:\fw.old\image
  // that text is old\image, and x.img.bak ends in bak, so neither matches.
  const Case cases[] = {
      {"C:\\fw\\Image.IMG", false, true}, {"C:\\fw\\image.bin", true, false}, {"C:\\fw.old\\image", false, false},
      {"firmware", false, false},         {"a.BiN", true, false},             {"x.img.bak", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BinFirmwareParser().CanParse(c.path), c.bin) << c.path;
    EXPECT_EQ(ImgFirmwareParser().CanParse(c.path), c.img) << c.path;
  }
  EXPECT_EQ(BinFirmwareParser().GetFormat(), FirmwareFormat::Bin);
  EXPECT_EQ(ImgFirmwareParser().GetFormat(), FirmwareFormat::Img);
}

}  // namespace
