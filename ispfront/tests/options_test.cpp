// Whole command lines to the records' fields and the printed messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "parse_support.h"

namespace ispfront {
namespace {

using ispfront_test::Parsed;
using ispfront_test::ParseLine;
using ispfront_test::Scratch;
using ispfront_test::Wide;

using Check = std::function<void(const Parsed&, const Scratch&)>;

// One whole command line, with the return value it must give, the exact text printed to standard
// output, and an optional check run on the filled records.
struct LineCase {
  const char* name;
  std::string options;  // after "tool "; {dir} is IspFront's folder without its backslash
  int result;
  // Compared in full with the printed text; its first "{folder}" becomes the scratch folder's
  // path.
  std::string out;
  // Left null when the result and the message say enough; otherwise it gets the parsed records and
  // the folder, so paths can be compared.
  Check check = nullptr;
};
// Lets gtest show the case's name instead of the struct's raw bytes when a case fails.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// IspFront's folder for these tests holds a.bin (200000 bytes: four banks),
// b.bin (65536 bytes) and c.bin (65537 bytes).
class CommandLines : public ::testing::TestWithParam<LineCase> {};

// Every case gets a fresh folder with the same four files. The case's "{dir}" markers are filled
// in before the parse, and then the result, the output and the case's own check are applied in
// that order.
TEST_P(CommandLines, FillTheRecordsOrSayWhy) {
  Scratch folder;
  folder.WriteSized(L"a.bin", 200000);
  folder.WriteSized(L"b.bin", 65536);
  folder.WriteSized(L"c.bin", 65537);
  // A zero-byte file counts as no banks, which BanksInBankOrder relies on for --fw2.
  folder.WriteSized(L"empty.bin", 0);
  std::string options = GetParam().options;
  // Every "{dir}" is replaced, each search starting again from the front; 5 is the marker's
  // length.
  for (std::size_t at; (at = options.find("{dir}")) != std::string::npos;)
    options.replace(at, 5, Scratch::Narrow(folder.Path()));
  const Parsed parsed = ParseLine("tool " + options, folder);
  EXPECT_EQ(parsed.result, GetParam().result);
  std::string out = GetParam().out;
  // Only the first "{folder}" is replaced, which is enough for the single file path in the
  // open-failure messages; 8 is the marker's length.
  if (const auto at = out.find("{folder}"); at != std::string::npos) out.replace(at, 8, folder.Folder());
  // Exact comparison, so messages without a trailing newline (as in
  // EnumeratedValuesAreCaseSensitive) must match that way too.
  EXPECT_EQ(parsed.output.out, out);
  if (GetParam().check) GetParam().check(parsed, folder);
}

// Joins n copies with the separator between them: Repeat("7", 3, ",") gives "7,7,7", and n of 0
// gives an empty string.
std::string Repeat(const std::string& piece, int n, const char* separator) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? separator : "") + piece;
  return out;
}

// 255 flags is the most the 8-bit count can hold; 256 goes one past it.
const std::string k255Flags = Repeat("7", 255, ",");
const std::string k256Flags = Repeat("7", 256, ",");
// Two address bytes plus 255 ones make 257 bytes. The 255 bytes after the first two become the
// length byte of the I2C block.
const std::string k257Bytes = "0x6E,0x51," + Repeat("1", 255, ",");
// One more byte makes the would-be length 256.
const std::string k258Bytes = k257Bytes + ",1";
// With --ddccicmd the third byte's low seven bits count the bytes after it.
const std::string kLongestDdcciBytes = "0x6E,0x51,0xFF," + Repeat("1", 127, ",");

// The name generator turns each case's name into its test name, so names must be unique and usable
// as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLines,
    ::testing::Values(
        LineCase{"SameCommandTwice", "--isp --isp --fw a.bin", 1, "",
                 [](const Parsed& p, const Scratch&) { EXPECT_EQ(p.Param().action, 4); }},
        LineCase{"TwoCommands", "--isp --erase --fw a.bin", 0, "Action type undefined or more than one type!\n"},
        LineCase{"NoCommand", "--fw a.bin", 0, "Action type undefined or illegal!\n"},
        LineCase{"BlankLineHasNoCommand", "", 0, "Action type undefined or illegal!\n"},
        LineCase{"ParserErrorIsReportedAndSkipped", "--nosuch --isp --fw a.bin", 1,
                 std::string("illegal option ' \0 '!\n", 22),
                 [](const Parsed& p, const Scratch&) {
                   // The unknown word is reported on standard error with the program's name, while
                   // standard output gets a line holding a NUL byte. That is why the expected text
                   // is built with an explicit length of 22.
                   EXPECT_EQ(p.output.err, "tool: unrecognized command '--nosuch'\n");
                   // Parsing goes on past the unknown option, so the later --isp still selects
                   // action 4.
                   EXPECT_EQ(p.Param().action, 4);
                 }},
        LineCase{"NonOptionWordsAreListed", "x --isp --fw a.bin y", 1, "non-option ARGV-elements: x y \n"},
        LineCase{"UserDefinedModeTextStays", "--userdefined 3 --isp --fw a.bin", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // --userdefined selects version location 8 and keeps its mode number 3 as
                   // given; 7 is refused.
                   EXPECT_EQ(p.Param().versionLocation, 8);
                   EXPECT_EQ(p.Param().userDefinedVersionMode, 3);
                 }},
        LineCase{"NoVersionLocationIsZero", "--isp --fw a.bin", 1, "",
                 [](const Parsed& p, const Scratch&) { EXPECT_EQ(p.Param().versionLocation, 0); }},
        LineCase{"TwoVersionLocations", "--reg --ddcci --isp --fw a.bin", 0,
                 "Get version location type undefined or more than one type!\n"},
        LineCase{"UserDefinedModeOutOfRange", "--userdefined 7 --isp --fw a.bin", 0,
                 "Get user defined version mode fail, mode is: 7\nGet version type fail\n"},
        LineCase{"UserDefinedModeNoNumber", "--userdefined x --isp --fw a.bin", 0,
                 "User defined version mode illegal, mode is: x\nGet version type fail\n"},
        LineCase{"MergeDataBeforeTheCommandIsNotKept", "--write 1.2.3 --mergefwinfo", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // The direction from --write is still recorded, but bytes given before
                   // --mergefwinfo are dropped, so the count stays 0.
                   EXPECT_EQ(p.Param().mergeDirection, 1);
                   EXPECT_EQ(p.Param().mergeWriteCount, 0);
                 }},
        LineCase{"MergeDataAfterTheCommand", "--mergefwinfo --write 1.2.0xFF", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // After the command, "1.2.0xFF" splits at the dots into three bytes, and the
                   // hex piece reads as 255.
                   EXPECT_EQ(p.Param().mergeDirection, 1);
                   ASSERT_EQ(p.Param().mergeWriteCount, 3);
                   EXPECT_EQ(p.Param().mergeWriteBytes[2], 0xFF);
                 }},
        LineCase{"MergeReadAndWriteIsRead", "--mergefwinfo --write 1 --read", 1, "",
                 [](const Parsed& p, const Scratch&) { EXPECT_EQ(p.Param().mergeDirection, 0); }},
        LineCase{"MergeDataOfSeventeenBytes", "--mergefwinfo --write " + Repeat("1", 17, "."), 0,
                 "Input Flag Length: 0x11 ,Max Flag Count: 0x10Parameter illegal! --MergeFw --write " +
                     Repeat("1", 17, ".") + " \n"},
        LineCase{"MergeDataByteTooLarge", "--mergefwinfo --write 1.256", 0,
                 "Parameter illegal! --MergeFw --write 1.256 \n"},
        LineCase{"EnumeratedValuesAreCaseSensitive", "--edpmode ISP --isp --fw a.bin", 0, "wrong edp isp mode!"},
        LineCase{"EnumeratedValues",
                 "--edpisp --edpmode readver --infotype ulmodeviceregion --mergeinfotype qzfriends "
                 "--sendextracmd onlyafter --mergefwgen gen1 --fwdatamode qzswsign --sendudimode dvkbg "
                 "--udmode dvkbgnocable --udevent ispnext --fwupdatefwmode uniupdate --udsettime 12.30",
                 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // Each enumerated word maps to a number. For example, readver gives edpMode 2,
                   // while isp in RichLine gives 1.
                   const auto& r = p.Param();
                   EXPECT_EQ(r.edpMode, 2);
                   EXPECT_EQ(r.infoType, 6);
                   EXPECT_EQ(r.mergeInfoType, 1);
                   // onlyafter selects extra command mode 5.
                   EXPECT_EQ(r.extraCmdMode, 5);
                   // gen1 gives 1; with no --mergefwgen, RichLine reads 2.
                   EXPECT_EQ(r.mergeGeneration, 1);
                   EXPECT_EQ(r.fwDataMode, 1);
                   EXPECT_EQ(r.udiSendMode, 1);
                   // dvkbgnocable gives user defined mode 3, while dvkbg for --sendudimode gives
                   // 1.
                   EXPECT_EQ(r.userDefinedMode, 3);
                   EXPECT_EQ(r.userDefinedEvent, 1);
                   EXPECT_EQ(r.fwUpdateMode, 1);
                   // "12.30" splits at the dot into two bytes, 12 and 30.
                   EXPECT_EQ(r.userDefinedSetTime[0], 12);
                   EXPECT_EQ(r.userDefinedSetTime[1], 30);
                 }},
        LineCase{"UdiSendModeMessage", "--sendudimode x", 0, "wrong fw update fw mode!"},
        LineCase{"FwDataModeMessage", "--fwdatamode x", 0, "fw data mode invalid!\n"},
        LineCase{"ExtFwTypeMessage", "--extfwtype x", 0, "invalid extend flash fw type\n"},
        LineCase{"SetTimeWithThreeNumbers", "--udsettime 12.30.5", 0, "Parameter illegal! --udtime 12.30.5 \n"},
        LineCase{"SetTimeByteTooLarge", "--udsettime 12.300", 0, "Parameter illegal! --udtime 12.300 \n"},
        LineCase{"SetTimeSkipsEmptyPieces", "--edpisp --udsettime 12..30", 1, "",
                 [](const Parsed& p, const Scratch&) { EXPECT_EQ(p.Param().userDefinedSetTime[1], 30); }},
        LineCase{"SoftwareModeOutOfRange", "--sw --dsmode 5 --isp --fw a.bin", 0,
                 "Parameter out of range! --dsmode 5 \nDigital signature mode is illegal!\n"},
        LineCase{"SignatureWithoutFirmware", "--erase --sw", 0, "Program fw path is undefined!\n"},
        LineCase{"SignatureOnlyForProgramming", "--erase --sw --fw a.bin", 0,
                 "Digital signature type should not be defined only when program fw!\n"},
        LineCase{"SignatureNotForBackgroundUpdate", "--bgupdatefw --hw --fw a.bin", 0,
                 "Digital signature type should not be defined only when program fw!\n"},
        LineCase{"BothSignatureTypes", "--isp --sw --hw --fw a.bin", 0,
                 "Digital signature type is undefined or more than one type!\n"},
        LineCase{"SigningWithoutASignatureTypeIsFinalised", "--sign --fw a.bin --signfile a.sig", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // Without --sw or --hw the signature type stays 0. The sign record's type,
                   // action and both file names are cleared even though --fw and --signfile were
                   // given.
                   EXPECT_EQ(p.Param().signatureType, 0);
                   EXPECT_EQ(p.Sign().signType, 0);
                   EXPECT_EQ(p.Sign().signAction, 0);
                   EXPECT_STREQ(p.Sign().fwFile, "");
                   EXPECT_STREQ(p.Sign().sigFile, "");
                 }},
        LineCase{"HardwareModeOneNeedsNoFirmwarePath", "--hw --dsmode 1 --isp", 0,
                 "Program fw bin path should not be empty!\n"},
        LineCase{"BootPathOnlyWithASignatureType", "--isp --fw a.bin --boot b.bin", 1, "",
                 [](const Parsed& p, const Scratch&) { EXPECT_STREQ(p.Param().bootPath, ""); }},
        LineCase{"HardwareProgrammingKeepsTheFiles", "--isp --hw --dsmode 2 --fw a.bin --boot b.bin --padding 2", 1,
                 "",
                 [](const Parsed& p, const Scratch&) {
                   // --hw with --dsmode 2 puts the mode into the sign record's hwMode and leaves
                   // the software mode 0.
                   EXPECT_EQ(p.Param().signatureType, 2);
                   EXPECT_EQ(p.Param().swSignMode, 0);
                   EXPECT_EQ(p.Sign().hwMode, 2);
                   EXPECT_EQ(p.Sign().signAction, 0);
                   // The boot path is kept here only because a signature type is set; without one
                   // it stays empty.
                   EXPECT_STREQ(p.Param().bootPath, "b.bin");
                   EXPECT_STREQ(p.Sign().fwFile, "a.bin");
                   // The padding mode is copied into both records.
                   EXPECT_EQ(p.Param().paddingMode, 2);
                   EXPECT_EQ(p.Sign().paddingMode, 2);
                 }},
        LineCase{"FlashVersionAtTheTopIsRefused",
                 "--recordver --flash --veraddr 0xFFFF00 --totalverlen 256 --majorverlen 1", 0,
                 "Version location type flash setting is illegal\n"},
        LineCase{"FlashVersionBelowTheTop", "--recordver --flash --veraddr 0xFFFD00 --totalverlen 256 --majorverlen 1",
                 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // The flash location is type 3. The three numbers are stored as given, and the
                   // sub length reads 0 when --subverlen is left out.
                   const auto& r = p.Param();
                   EXPECT_EQ(r.versionLocation, 3);
                   EXPECT_EQ(r.flashVersionAddress, 0xFFFD00);
                   EXPECT_EQ(r.flashVersionTotalLength, 256);
                   EXPECT_EQ(r.flashVersionMajorLength, 1);
                   EXPECT_EQ(r.flashVersionSubLength, 0);
                   // With no --recordvermode the mode reads 2, while --recordvermode 1 in
                   // FlashVersionMayBeLeftOut gives 0.
                   EXPECT_EQ(r.flashVersionMode, 2);
                 }},
        LineCase{"FlashVersionAddressMustNotWrap", "--recordver --flash --veraddr -1 --totalverlen 1 --majorverlen 1",
                 0, "Version location type flash setting is illegal\n"},
        LineCase{"FlashVersionSubLengthMustNotWrap",
                 "--recordver --flash --veraddr 0 --totalverlen 10 --majorverlen 10 --subverlen -5", 0,
                 "Version location type flash setting is illegal\n"},
        LineCase{"FlashVersionNeedsItsThreeNumbers", "--recordver --flash --veraddr 0 --majorverlen 1", 0,
                 "Version location type flash setting is illegal\n"},
        LineCase{"FlashVersionMayBeLeftOut", "--recordver --flash --recordvermode 1", 1, "",
                 [](const Parsed& p, const Scratch&) { EXPECT_EQ(p.Param().flashVersionMode, 0); }},
        LineCase{"CommZeroIsOutOfRange", "--erase --comm 0", 0, "Parameter out of range! --comm 0\n"},
        LineCase{"CommNoNumber", "--erase --comm x", 0, "Parameter illegal! --comm x \n"},
        LineCase{"CommTaken", "--erase --comm 0x1A", 1, "",
                 [](const Parsed& p, const Scratch&) { EXPECT_EQ(p.Param().commType, 26); }},
        LineCase{"SlaveZeroIsTheDefaultAddress", "--erase --slave 0", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // Slave 0 selects the default: the flag becomes 1 and the address reads 0x94.
                   EXPECT_EQ(p.Param().slaveDefault, 1);
                   EXPECT_EQ(p.Param().slaveAddress, 0x94);
                 }},
        LineCase{"SlaveAddressGiven", "--erase --slave 0x6E", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // A given address clears the default flag and is stored as it stands.
                   EXPECT_EQ(p.Param().slaveDefault, 0);
                   EXPECT_EQ(p.Param().slaveAddress, 0x6E);
                 }},
        LineCase{"SlaveOutOfRange", "--erase --slave 255", 0, "Parameter out of range! --slave 255 \n"},
        LineCase{"SlaveNoNumber", "--erase --slave x", 0, "Parameter illegal! --slave x \n"},
        LineCase{"SoftwareModeNoNumber", "--sw --dsmode x --isp --fw a.bin", 0,
                 "Parameter illegal! --dsmode x \nDigital signature mode is illegal!\n"},
        LineCase{"SlaveNotGiven", "--erase", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // Without --slave the flag reads -1. Without --factory the factory mode is 1,
                   // while RichLine's --factory gives 2.
                   EXPECT_EQ(p.Param().slaveDefault, -1);
                   EXPECT_EQ(p.Param().factoryMode, 1);
                 }},
        LineCase{"DumpNameMustEndInLowerCaseBin", "--dumpflash --dumplen 16 --dumpname out.BIN", 1, "",
                 [](const Parsed& p, const Scratch&) { EXPECT_EQ(Wide(p.Param().dumpName), L"dumpFile.bin"); }},
        LineCase{"DumpNameTaken", "--dumpflash --dumpaddr 0x1000 --dumplen 16 --dumpname mine.bin", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // The dump address is read as hex, and the name is kept because it ends in
                   // lower-case ".bin".
                   EXPECT_EQ(Wide(p.Param().dumpName), L"mine.bin");
                   EXPECT_EQ(p.Param().dumpAddress, 0x1000);
                   EXPECT_EQ(p.Param().dumpLength, 16);
                 }},
        LineCase{"DumpNeedsAnAddressOrLength", "--dumpflash", 0, ""},
        LineCase{"DumpLengthZero", "--dumpflash --dumplen 0", 0, ""},
        LineCase{"UserFlags", "--ispuser --fw a.bin --flagaddr 0x100 --flagdata 1,2,0xFF", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // Three flags are stored with the count 3, and the slot after the last given
                   // flag reads 0xFF.
                   const auto& r = p.Param();
                   EXPECT_EQ(r.userFlagAddress, 0x100);
                   EXPECT_EQ(r.userFlagCount, 3);
                   EXPECT_EQ(r.userFlags[2], 0xFF);
                   EXPECT_EQ(r.userFlags[3], 0xFF);
                 }},
        LineCase{"UserFlagTooLarge", "--ispuser --fw a.bin --flagaddr 0x100 --flagdata 1,2,300", 0,
                 "Parameter illegal! --flagdata 1,2,300 \n"},
        LineCase{"UserFlagsWithoutAddressAreIgnored", "--ispuser --fw a.bin --flagdata 1,2,300", 1, ""},
        LineCase{"UserFlagAddressNoNumber", "--ispuser --fw a.bin --flagaddr x", 0,
                 "Parameter illegal! --flagaddr x \n"},
        LineCase{"TwoHundredFiftyFiveUserFlags", "--ispuser --fw a.bin --flagaddr 1 --flagdata " + k255Flags, 1, "",
                 [](const Parsed& p, const Scratch&) { EXPECT_EQ(p.Param().userFlagCount, 255); }},
        // The count has 8 bits: a 256th byte would make it 0.
        LineCase{"UserFlagsPastTheCount", "--ispuser --fw a.bin --flagaddr 1 --flagdata " + k256Flags, 0,
                 "Input Flag Length: 0x100 ,Max Flag Count: 0xffParameter illegal! --flagdata " + k256Flags + " \n"},
        LineCase{"I2CWriteBlock", "--i2cwrite --writedata 0x6E,0x51,0x82,1,2", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // Without --ddccicmd the block holds the first two bytes, then a length byte of
                   // 3 for the bytes after them, those bytes, and a 0xFF end marker.
                   const auto* b = p.Param().i2cWriteBlock;
                   EXPECT_EQ(std::vector<int>(b, b + 7), (std::vector<int>{0x6E, 0x51, 3, 0x82, 1, 2, 0xFF}));
                   EXPECT_EQ(p.Param().ddcciCommand, 0);
                 }},
        LineCase{"I2CWriteBlockForDdcci", "--i2cwrite --ddccicmd --writedata 0x6E,0x51,0x82,1,2", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // With --ddccicmd the given third byte 0x82 is the length itself: its low seven
                   // bits give 2. So 0x82 is not copied, and 0x83 fails because only two bytes
                   // follow.
                   const auto* b = p.Param().i2cWriteBlock;
                   EXPECT_EQ(std::vector<int>(b, b + 6), (std::vector<int>{0x6E, 0x51, 2, 1, 2, 0xFF}));
                   EXPECT_EQ(p.Param().ddcciCommand, 1);
                 }},
        LineCase{"I2CWriteDdcciLengthMustMatch", "--i2cwrite --ddccicmd --writedata 0x6E,0x51,0x83,1,2", 0, ""},
        LineCase{"I2CWriteOfTheLongestDdcciLength", "--i2cwrite --ddccicmd --writedata " + kLongestDdcciBytes, 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // 0xFF's low seven bits give 127 at index 2, the 127 data bytes fill indexes 3
                   // to 129, and the end marker lands at 130.
                   EXPECT_EQ(p.Param().i2cWriteBlock[2], 127);
                   EXPECT_EQ(p.Param().i2cWriteBlock[129], 1);
                   EXPECT_EQ(p.Param().i2cWriteBlock[130], 0xFF);
                 }},
        LineCase{"I2CWriteDdcciBeyondItsLength", "--i2cwrite --ddccicmd --writedata " + kLongestDdcciBytes + ",1", 0,
                 ""},
        LineCase{"I2CWriteNeedsThreeBytes", "--i2cwrite --writedata 1,2", 0, ""},
        LineCase{"I2CWriteOf257Bytes", "--i2cwrite --writedata " + k257Bytes, 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // A length byte of 255, data bytes at indexes 3 to 257 and the end marker at
                   // 258.
                   EXPECT_EQ(p.Param().i2cWriteBlock[2], 255);
                   EXPECT_EQ(p.Param().i2cWriteBlock[257], 1);
                   EXPECT_EQ(p.Param().i2cWriteBlock[258], 0xFF);
                 }},
        // Its length byte would be 256.
        LineCase{"I2CWriteOf258BytesWithoutDdcci", "--i2cwrite --writedata " + k258Bytes, 0, ""},
        LineCase{"BankEraseDefaults", "--bankerase", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // --bankerase alone leaves index and count at 0.
                   EXPECT_EQ(p.Param().bankEraseIndex, 0);
                   EXPECT_EQ(p.Param().bankEraseCount, 0);
                 }},
        LineCase{"BankEraseKeepsLow16Bits", "--bankerase --bankeraseindex 0x10001 --bankerasecount 7", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // 0x10001 is 65537, and keeping its low 16 bits leaves 1.
                   EXPECT_EQ(p.Param().bankEraseIndex, 1);
                   EXPECT_EQ(p.Param().bankEraseCount, 7);
                 }},
        LineCase{"BankEraseIndexNoNumber", "--bankerase --bankeraseindex x", 0,
                 "Parameter illegal! --bankeraseindex x \n"},
        LineCase{"ExtFlashDefaults", "--ispextflash --fw a.bin", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // With no options the extended flash type defaults to 6 and the first size to
                   // 0.
                   EXPECT_EQ(p.Param().firstExtFlashSize, 0);
                   EXPECT_EQ(p.Param().extFwType, 6);
                 }},
        LineCase{"ExtFlashGiven", "--ispextflash --fw a.bin --extfwtype pd --firstextflashsize 0x10002", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // 0x10002 keeps its low 16 bits, 2, and pd selects type 2.
                   EXPECT_EQ(p.Param().firstExtFlashSize, 2);
                   EXPECT_EQ(p.Param().extFwType, 2);
                 }},
        LineCase{"ExtFlashSizeNoNumber", "--ispextflash --fw a.bin --firstextflashsize x", 0,
                 "Parameter illegal! --firstextflashsize x \n"},
        LineCase{"BanksOfOneFile", "--isp --fw a.bin --bank 3", 1, "",
                 [](const Parsed& p, const Scratch& folder) {
                   // 200000 bytes round up to 4 banks, since 3 × 65536 = 196608 < 200000. Starting
                   // at bank 3, they take banks 3 to 6, numbered 0 to 3 within file 0.
                   const auto& banks = p.Param().banks;
                   ASSERT_EQ(banks.count, 4);
                   for (int i = 0; i < 4; ++i) {
                     EXPECT_EQ(banks.bankNumbers[i], 3 + i);
                     EXPECT_EQ(banks.entries[i].bankInFile, i);
                     EXPECT_EQ(banks.entries[i].fwIndex, 0);
                     EXPECT_EQ(Wide(banks.entries[i].path), folder / L"a.bin");
                   }
                   // The start bank given for --fw is also kept on its own.
                   EXPECT_EQ(p.Param().startBanks[0], 3);
                 }},
        LineCase{"BanksInBankOrder", "--isp --fw c.bin --bank 5 --fw1 b.bin --bank1=0 --fw2 empty.bin", 1, "",
                 [](const Parsed& p, const Scratch&) {
                   // b.bin (one bank at 0) and c.bin (two banks from 5) give banks 0, 5 and 6, and
                   // empty.bin adds none. Entries are sorted by bank number, so the first comes
                   // from --fw1 and the last is c.bin's second bank.
                   const auto& banks = p.Param().banks;
                   ASSERT_EQ(banks.count, 3);
                   EXPECT_EQ(std::vector<int>(banks.bankNumbers, banks.bankNumbers + 3), (std::vector<int>{0, 5, 6}));
                   EXPECT_EQ(banks.entries[0].fwIndex, 1);
                   EXPECT_EQ(banks.entries[2].bankInFile, 1);
                 }},
        LineCase{"OverlappingBanks", "--isp --fw a.bin --fw1 b.bin --bank1 2", 0, "Program fw bank duplicate!\n"},
        LineCase{"BankWithoutItsFile", "--isp --fw a.bin --bank1 5", 0, "File open fail! {folder}\n"},
        LineCase{"MissingFirmwareFile", "--isp --fw none.bin", 0, "File open fail! {folder}none.bin\n"},
        LineCase{"FirmwareIndexTwice", "--isp --fw a.bin --fw b.bin", 0,
                 "Parameter has been detected two or more times! --fw0 \n"},
        LineCase{"StartBankOutOfRange", "--isp --fw a.bin --bank 512", 0, "Parameter out of range 0 ~ 511! --bank0 512\n"},
        LineCase{"StartBankNegative", "--isp --fw a.bin --bank2 -2", 0, "Parameter out of range 0 ~ 511! --bank2 -2\n"},
        LineCase{"StartBankLoss", "--isp --fw a.bin --bank -1", 0,
                 "Parameter illegal, start bank value is loss! --bank0 -1 \n"},
        LineCase{"StartBankNoNumber", "--isp --fw a.bin --bank 1x", 0, "Parameter illegal! --bank0 1x \n"},
        LineCase{"ProgrammingNeedsFirmware", "--isp", 0, "Program fw bin path should not be empty!\n"},
        LineCase{"FirmwareOnlyForProgramming", "--erase --fw none.bin", 1, "",
                 [](const Parsed& p, const Scratch&) { EXPECT_EQ(p.Param().banks.count, 0); }},
        LineCase{"VersionFromTheFirmwareFile", "--recordver --fwbin --fw b.bin", 1, "",
                 [](const Parsed& p, const Scratch&) { EXPECT_EQ(p.Param().banks.count, 1); }},
        LineCase{"SettingFileAndPaths",
                 "--erase --settingfile conf\\my.ini --logpath log\\..\\isp.log --outputdir out --datpath C:\\dat", 1,
                 "",
                 [](const Parsed& p, const Scratch& folder) {
                   // Relative setting and log paths are joined to the folder, and the log path's
                   // ".." is resolved, so log\..\isp.log becomes isp.log. The output folder and
                   // the data path are stored as written.
                   EXPECT_EQ(Wide(p.Param().settingFile), folder / L"conf\\my.ini");
                   EXPECT_EQ(Wide(p.Param().logPath), folder / L"isp.log");
                   EXPECT_EQ(Wide(p.Param().outputDir), L"out");
                   EXPECT_EQ(Wide(p.Param().dataPath), L"C:\\dat");
                 }},
        LineCase{"DefaultSettingFile", "--erase", 1, "",
                 [](const Parsed& p, const Scratch& folder) {
                   // Without --settingfile the folder's IspSetting.ini is used; the log path stays
                   // empty when not given.
                   EXPECT_EQ(Wide(p.Param().settingFile), folder / L"IspSetting.ini");
                   EXPECT_EQ(Wide(p.Param().logPath), L"");
                 }},
        // Over-long texts are refused, never cut to fit the 260-character fields.
        LineCase{"OverLongOutputFolder", "--erase --outputdir C:\\" + std::string(257, 'o'), 0,
                 "Parameter too long! --outputdir C:\\" + std::string(257, 'o') + " \n"},
        LineCase{"OutputFolderThatFits", "--erase --outputdir C:\\" + std::string(256, 'o'), 1, ""},
        LineCase{"OverLongSettingFile", "--erase --settingfile " + std::string(260, 's'), 0,
                 "Parameter too long! --settingfile " + std::string(260, 's') + " \n"},
        LineCase{"OverLongBootPath", "--isp --hw --fw a.bin --boot " + std::string(260, 'b'), 0,
                 "Parameter too long! --boot " + std::string(260, 'b') + " \n"},
        LineCase{"OverLongKeyFile", "--isp --hw --fw a.bin --nextvkfile " + std::string(260, 'k'), 0,
                 "Parameter too long! --nextvkfile " + std::string(260, 'k') + " \n"},
        LineCase{"OverLongDumpName", "--dumpflash --dumplen 1 --dumpname " + std::string(256, 'd') + ".bin", 0,
                 "Parameter too long! --dumpname " + std::string(256, 'd') + ".bin \n"},
        LineCase{"RichLine",
                 "--isp --fw a.bin --bank 8 --comm 6 --slave 0x6E --comparever --ispchannel --newboot --factory "
                 "--ddcci --edpmode isp --udsettime 1.2 --logpath l.txt",
                 1, "",
                 [](const Parsed& p, const Scratch& folder) {
                   // Options that are not commands leave --isp as the only action. --ddcci gives
                   // version location 2, and merge generation and update mode keep their default
                   // of 2.
                   const auto& r = p.Param();
                   EXPECT_EQ(r.action, 4);
                   EXPECT_EQ(r.commType, 6);
                   EXPECT_EQ(r.slaveAddress, 0x6E);
                   EXPECT_EQ(r.compareVersion, 1);
                   EXPECT_EQ(r.ispChannel, 1);
                   EXPECT_EQ(r.newBoot, 1);
                   EXPECT_EQ(r.factoryMode, 2);
                   EXPECT_EQ(r.versionLocation, 2);
                   EXPECT_EQ(r.edpMode, 1);
                   EXPECT_EQ(r.userDefinedSetTime[0], 1);
                   EXPECT_EQ(r.startBanks[0], 8);
                   EXPECT_EQ(r.banks.bankNumbers[0], 8);
                   EXPECT_EQ(Wide(r.logPath), folder / L"l.txt");
                   EXPECT_EQ(r.searchUsed, 0);
                   EXPECT_EQ(r.mergeGeneration, 2);
                   EXPECT_EQ(r.fwUpdateMode, 2);
                   EXPECT_EQ(r.signatureType, 0);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// One command word, the extra options it needs to pass the checks, and the action number it must
// select.
struct CommandWord {
  const char* word;
  const char* extra;
  int action;
};

void PrintTo(const CommandWord& c, std::ostream* os) { *os << c.word; }

class CommandWords : public ::testing::TestWithParam<CommandWord> {};

// Each word with its extras must parse, with the printed output shown on failure, and must set its
// action; senduserdefinedinfo and sendudi share 23.
TEST_P(CommandWords, SelectTheirAction) {
  Scratch folder;
  folder.WriteSized(L"a.bin", 10);
  // The "sig" file exists for verify's --signfile.
  folder.WriteSized(L"sig", 10);
  const Parsed parsed = ParseLine(std::string("tool --") + GetParam().word + " " + GetParam().extra, folder);
  EXPECT_EQ(parsed.result, 1) << parsed.output.out;
  EXPECT_EQ(parsed.Param().action, GetParam().action);
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandWords,
    ::testing::Values(CommandWord{"verify", "--sw --fw a.bin --signfile sig", 1},
                      CommandWord{"sign", "--sw --fw a.bin", 2}, CommandWord{"erase", "", 3},
                      CommandWord{"isp", "--fw a.bin", 4}, CommandWord{"ispuser", "--fw a.bin", 5},
                      CommandWord{"ispdiff", "--fw a.bin", 6}, CommandWord{"ispcopy", "--fw a.bin", 7},
                      CommandWord{"recordver", "", 8}, CommandWord{"srstatus", "", 9}, CommandWord{"flashtype", "", 10},
                      CommandWord{"readsr", "", 11}, CommandWord{"writesr", "", 12},
                      CommandWord{"readsafeguard", "", 13}, CommandWord{"writesafeguard", "", 14},
                      CommandWord{"resetmcu", "", 15}, CommandWord{"dumpflash", "--dumplen 1", 16},
                      CommandWord{"factoryisp", "--fw a.bin", 17}, CommandWord{"getstatus", "", 18},
                      CommandWord{"userdefinedinfo", "", 19}, CommandWord{"edpisp", "", 20},
                      CommandWord{"enterispmode", "", 21}, CommandWord{"mergefwinfo", "", 22},
                      CommandWord{"senduserdefinedinfo", "", 23}, CommandWord{"sendudi", "", 23},
                      CommandWord{"i2cwrite", "--writedata 1,2,3", 24}, CommandWord{"getscalertype", "", 25},
                      CommandWord{"bgupdatefw", "--fw a.bin", 26}, CommandWord{"fgupdatefw", "--fw a.bin", 27},
                      CommandWord{"ispextflash", "--fw a.bin", 28}, CommandWord{"bankerase", "", 29},
                      CommandWord{"getprogramsetupinfo", "", 30}, CommandWord{"getverifycopyresult", "", 31}),
    [](const auto& info) { return std::string(info.param.word); });

// The file grows to 513 × 65536 bytes, which is 513 banks, one over the limit, without writing its
// contents.
TEST(Banks, MoreThan512InAllAreRefused) {
  Scratch folder;
  folder.WriteSized(L"a.bin", 1);
  std::filesystem::resize_file(platform::HostPath(folder / L"a.bin"), 513ull * 65536);
  const Parsed parsed = ParseLine("tool --isp --fw a.bin", folder);
  EXPECT_EQ(parsed.result, 0);
  EXPECT_EQ(parsed.output.out, "Total bank count exceeds 512!\n");
}

// The bank count is the size rounded up to whole 65536-byte banks: 65536 gives 1, 65537 gives 2
// and 0 gives 0.
TEST(Banks, FileSizesRoundUpToBanks) {
  Scratch folder;
  folder.WriteSized(L"b.bin", 65536);
  folder.WriteSized(L"c.bin", 65537);
  folder.WriteSized(L"e.bin", 0);
  EXPECT_EQ(ParseLine("tool --isp --fw b.bin", folder).Param().banks.count, 1);
  EXPECT_EQ(ParseLine("tool --isp --fw c.bin", folder).Param().banks.count, 2);
  EXPECT_EQ(ParseLine("tool --isp --fw e.bin", folder).Param().banks.count, 0);
}

}  // namespace
}  // namespace ispfront
