/*
 * Runs whole command lines that start with "--isp" through ParseLine in a scratch folder and
 * checks the parse result, all standard output, the firmware path stored as bank entry 0 and the
 * searchUsed flag; the INI reader underneath is tested first. The auto mode takes the single .bin
 * file, the prefix mode reads strFwPrefix from IspSetting.ini or from a setting file named earlier
 * on the line, and the userdefined mode filters .bin names by the keys in IspUserDefined.txt. Each
 * search case first switches LC_CTYPE to a locale other than the user's and checks that the parse
 * puts that locale back; the fixture restores the original locale at teardown.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "ini_reader.h"
#include "parse_support.h"

namespace ispfront {
namespace {

using ispfront_test::ParseLine;
using ispfront_test::Scratch;

// A key before any section is skipped; after "[ISP_Fw]" the key is found even inside the later
// section "[More]", the first match wins over "SECOND", and the value is everything after the
// first '=', trimmed, so a later '=' stays.
TEST(IniReader, FindsTheKeyAfterItsSectionAlsoInALaterOne) {
  Scratch folder;
  folder.Write(L"s.ini",
               "strFwPrefix=TOO_EARLY\r\n[ISP_Fw]\r\n  other = 1\r\n[More]\r\n  strFwPrefix  =  ABC = 1  \r\n"
               "strFwPrefix=SECOND\r\n");
  std::wstring value = L"unchanged";
  EXPECT_TRUE(ReadIniValue(L"ISP_Fw", L"strFwPrefix", value, folder / L"s.ini"));
  EXPECT_EQ(value, L"ABC = 1");
  value = L"unchanged";
  // Section and key names are matched case-sensitively, and on every failure the output value is
  // left as it was.
  EXPECT_FALSE(ReadIniValue(L"isp_fw", L"strFwPrefix", value, folder / L"s.ini"));
  EXPECT_FALSE(ReadIniValue(L"ISP_Fw", L"strfwprefix", value, folder / L"s.ini"));
  EXPECT_FALSE(ReadIniValue(L"ISP_Fw", L"strFwPrefix", value, folder / L"none.ini"));
  EXPECT_EQ(value, L"unchanged");
}

// Only spaces are trimmed; tabs at either end stay, and a string of spaces becomes empty.
TEST(IniReader, TrimsBlanksOnly) {
  std::wstring text = L"  \ta b\t  ";
  TrimSpaces(text);
  EXPECT_EQ(text, L"\ta b\t");
  text = L"   ";
  TrimSpaces(text);
  EXPECT_EQ(text, L"");
}

struct SearchCase {
  const char* name;
  std::vector<std::pair<std::wstring, std::string>> files;  // in IspFront's folder
  const char* options;
  int result;
  const char* out;    // all of standard output
  const char* found;  // the firmware file 0, relative to the folder
};
// Lets gtest name the failing case instead of printing its bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

// A character-type locale other than the user's default, so that a
// conversion that left the default in place would show.
std::string LocaleOtherThanTheUsers() {
  // setlocale with "" switches to the user's locale and returns its name, copied at once because
  // the next setlocale call may overwrite that buffer.
  const std::string users = std::setlocale(LC_CTYPE, "");
  for (const char* name : {"C", "C.UTF-8"})
    if (users != name && std::setlocale(LC_CTYPE, name)) break;
  return std::setlocale(LC_CTYPE, nullptr);
}

class FirmwareSearch : public ::testing::TestWithParam<SearchCase> {
 protected:
  void TearDown() override { std::setlocale(LC_CTYPE, locale_.c_str()); }

 private:
  // Read when the fixture is built, before the test body switches locales, so TearDown can put it
  // back.
  const std::string locale_ = std::setlocale(LC_CTYPE, nullptr);
};

TEST_P(FirmwareSearch, FindsTheOneFileOrSaysWhy) {
  Scratch folder;
  for (const auto& [name, content] : GetParam().files) folder.Write(name, content);
  // Replaces only the first "{dir}" (5 characters) with the narrow scratch path, since each
  // expected string holds at most one.
  const auto withFolder = [&folder](std::string text) {
    if (const auto at = text.find("{dir}"); at != std::string::npos)
      text.replace(at, 5, Scratch::Narrow(folder.Path()));
    return text;
  };
  // Switching before the parse makes any locale change the parse leaves behind visible in the
  // check after it.
  const std::string locale = LocaleOtherThanTheUsers();
  const auto parsed = ParseLine("tool --isp " + withFolder(GetParam().options), folder);
  EXPECT_EQ(parsed.result, GetParam().result);
  EXPECT_EQ(parsed.output.out, withFolder(GetParam().out));
  // The conversions by the user's locale put the caller's back.
  EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), locale);
  // An empty found string means the case expects no firmware file, so only the result and output
  // are checked.
  if (*GetParam().found) {
    // A successful search stores exactly one bank whose path is the found file joined to the
    // scratch folder.
    ASSERT_EQ(parsed.Param().banks.count, 1);
    EXPECT_EQ(ispfront_test::Wide(parsed.Param().banks.entries[0].path),
              folder / std::wstring(GetParam().found, GetParam().found + std::strlen(GetParam().found)));
    EXPECT_EQ(parsed.Param().searchUsed, 1);
  }
}

// Gives the prefix ABC_1, which matches ABC_1.bin but not ABC_2.bin, XABC_1.bin or abc_1.bin.
const std::string kPrefixIni = "[ISP_Fw]\nstrFwPrefix=ABC_1\n";
const std::string kUserInfo = "[UserDefinedInfo]\n";
// A setting file whose path joined to the scratch folder needs more than the
// record's 260 characters.
const std::string kLongIni = std::string(250, 'n') + ".ini";
const std::string kLongIniOptions = "--settingfile " + kLongIni + " --searchfw prefix";
// The refusal echoes the option and the joined path followed by a space, with "{dir}" replaced by
// the scratch folder at run time.
const std::string kLongIniRefusal = "Parameter too long! --settingfile {dir}\\" + kLongIni + " \n";

// Case notes: a --fw given in either order with --searchfw fails without output, and a second
// --searchfw reports a repeated --fw0. A setting file named before --searchfw changes the prefix,
// one named after is ignored. Code lists under a Record mode of 1 or 2 must be numbers from 1 to
// 255, else reading fails. An unknown SI mode prints a message without a newline and still
// succeeds, while an unknown version mode fails. Ignoring every field is refused. The userdefined
// file is also found in the --outputdir folder.
INSTANTIATE_TEST_SUITE_P(
    Search, FirmwareSearch,
    ::testing::Values(
        SearchCase{"AutoTakesTheOnlyBin", {{L"a.bin", "x"}, {L"b.txt", "x"}}, "--searchfw auto", 1, "", "a.bin"},
        SearchCase{"AutoWithoutBin", {{L"b.txt", "x"}}, "--searchfw auto", 0, "cann't find bin file!\n", ""},
        SearchCase{"AutoWithTwoBins",
                   {{L"a.bin", "x"}, {L"b.bin", "x"}},
                   "--searchfw auto",
                   0,
                   "find more than one bin file!\n",
                   ""},
        SearchCase{"UnknownMode", {{L"a.bin", "x"}}, "--searchfw all", 0, "auto search fw parameter illegal!\n", ""},
        SearchCase{"FwBeforeSearchIsRefusedSilently", {{L"a.bin", "x"}}, "--fw a.bin --searchfw auto", 0, "", ""},
        SearchCase{"SearchBeforeFwIsRefusedSilently", {{L"a.bin", "x"}}, "--searchfw auto --fw a.bin", 0, "", ""},
        SearchCase{"SecondSearchAddsTheFileAgain",
                   {{L"a.bin", "x"}},
                   "--searchfw auto --searchfw auto",
                   0,
                   "Parameter has been detected two or more times! --fw0 \n",
                   ""},
        SearchCase{"PrefixMatchesTheStartExactly",
                   {{L"ABC_1.bin", "x"}, {L"ABC_2.bin", "x"}, {L"XABC_1.bin", "x"}, {L"IspSetting.ini", kPrefixIni}},
                   "--searchfw prefix",
                   1,
                   "",
                   "ABC_1.bin"},
        SearchCase{"PrefixMatchingTwo",
                   {{L"ABC_1a.bin", "x"}, {L"ABC_1b.bin", "x"}, {L"IspSetting.ini", kPrefixIni}},
                   "--searchfw prefix",
                   0,
                   "find 2 match fw base on prefix ABC_1, fail!\n",
                   ""},
        SearchCase{"PrefixIsCaseSensitive",
                   {{L"abc_1.bin", "x"}, {L"IspSetting.ini", kPrefixIni}},
                   "--searchfw prefix",
                   0,
                   "find 0 match fw base on prefix ABC_1, fail!\n",
                   ""},
        SearchCase{"PrefixFromTheSettingFileGivenBefore",
                   {{L"K_7.bin", "x"},
                    {L"ABC_1.bin", "x"},
                    {L"IspSetting.ini", kPrefixIni},
                    {L"conf\\other.ini", "[ISP_Fw]\nstrFwPrefix=K_\n"}},
                   "--settingfile conf\\other.ini --searchfw prefix",
                   1,
                   "",
                   "K_7.bin"},
        SearchCase{"PrefixIgnoresASettingFileGivenAfter",
                   {{L"K_7.bin", "x"},
                    {L"ABC_1.bin", "x"},
                    {L"IspSetting.ini", kPrefixIni},
                    {L"conf\\other.ini", "[ISP_Fw]\nstrFwPrefix=K_\n"}},
                   "--searchfw prefix --settingfile conf\\other.ini",
                   1,
                   "",
                   "ABC_1.bin"},
        SearchCase{"PrefixWithoutBin",
                   {{L"IspSetting.ini", kPrefixIni}},
                   "--searchfw prefix",
                   0,
                   "Cannot find bin in current dir!\n",
                   ""},
        SearchCase{"PrefixWithoutSettingFile",
                   {{L"ABC_1.bin", "x"}},
                   "--searchfw prefix",
                   0,
                   "Cannot fw prefix setting!\n",
                   ""},
        SearchCase{"PrefixSettingFileTooLongForTheRecord",
                   {{L"ABC_1.bin", "x"}},
                   kLongIniOptions.c_str(),
                   0,
                   kLongIniRefusal.c_str(),
                   ""},
        SearchCase{"UserDefinedSiCodesModelAndVersion",
                   {{L"AB_M1_V1.2.3.bin", "x"},
                    {L"AB_M2_V1.2.3.bin", "x"},
                    {L"AB_M1_V1.2.4.bin", "x"},
                    {L"IspUserDefined.txt", kUserInfo + "RecordSIMode=1\nSIName=0x41 0x42\nModelName=M 1\n"
                                                        "RecordVersionMode=1\nVersion=1 2 3\n"}},
                   "--searchfw userdefined",
                   1,
                   "",
                   "AB_M1_V1.2.3.bin"},
        SearchCase{"UserDefinedMajorVersionWithCapability",
                   {{L"X2.07.bin", "x"},
                    {L"X2.bin", "x"},
                    {L"Y2.10.bin", "x"},
                    {L"IspUserDefined.txt", kUserInfo + "FindBinUseVerMode=1\nVersion=2.10\nCapabilityInfo=X\n"}},
                   "--searchfw userdefined",
                   1,
                   "",
                   "X2.07.bin"},
        SearchCase{"UserDefinedTwoLeft",
                   {{L"X2.07.bin", "x"},
                    {L"X2.10.bin", "x"},
                    {L"IspUserDefined.txt", kUserInfo + "FindBinUseVerMode=1\nVersion=2.10\nCapabilityInfo=X\n"}},
                   "--searchfw userdefined",
                   0,
                   "2 bin file find user userdefined info!\n",
                   ""},
        SearchCase{"UserDefinedModelNotFound",
                   {{L"A.bin", "x"}, {L"IspUserDefined.txt", kUserInfo + "ModelName=Q\n"}},
                   "--searchfw userdefined",
                   0,
                   "cann't find fw use userdefined model name info!\n",
                   ""},
        SearchCase{"UserDefinedSiNotFound",
                   {{L"A.bin", "x"}, {L"IspUserDefined.txt", kUserInfo + "SIName=Q\nModelName=A\n"}},
                   "--searchfw userdefined",
                   0,
                   "cann't find fw use userdefined SI name info!\n",
                   ""},
        SearchCase{"UserDefinedPanelNotFound",
                   {{L"AP.bin", "x"}, {L"IspUserDefined.txt", kUserInfo + "ModelName=A\nPanelName=Q\n"}},
                   "--searchfw userdefined",
                   0,
                   "cann't find fw use userdefined panel name info!\n",
                   ""},
        SearchCase{"UserDefinedVersionNotFound",
                   {{L"A1.2.bin", "x"}, {L"IspUserDefined.txt", kUserInfo + "ModelName=A\nVersion=1.3\n"}},
                   "--searchfw userdefined",
                   0,
                   "cann't find fw use userdefined version name info!\n",
                   ""},
        SearchCase{"UserDefinedSnNotFound",
                   {{L"A1.2.bin", "x"}, {L"IspUserDefined.txt", kUserInfo + "Version=1.2\nSnNumber=Q\n"}},
                   "--searchfw userdefined",
                   0,
                   "cann't find fw use userdefined SN Number info!\n",
                   ""},
        SearchCase{"UserDefinedVersionNumbersByTheirMajor",
                   {{L"V1.07.bin", "x"},
                    {L"V1.bin", "x"},
                    {L"V2.1.bin", "x"},
                    {L"IspUserDefined.txt", kUserInfo + "RecordVersionMode=1\nFindBinUseVerMode=1\nVersion=1 2 3\n"}},
                   "--searchfw userdefined",
                   1,
                   "",
                   "V1.07.bin"},
        SearchCase{"UserDefinedCapabilityIgnored",
                   {{L"Y2.10.bin", "x"},
                    {L"X2.07.bin", "x"},
                    {L"IspUserDefined.txt", kUserInfo + "Version=2.10\nCapabilityInfo=X\nIgnoreCapabilityInfo=1\n"}},
                   "--searchfw userdefined",
                   1,
                   "",
                   "Y2.10.bin"},
        SearchCase{"UserDefinedCodeZeroRefused",
                   {{L"A.bin", "x"}, {L"IspUserDefined.txt", kUserInfo + "RecordSIMode=1\nSIName=0x41 0\n"}},
                   "--searchfw userdefined",
                   0,
                   "get userdefined info fail!\n",
                   ""},
        SearchCase{"UserDefinedCodeAbove255Refused",
                   {{L"A.bin", "x"}, {L"IspUserDefined.txt", kUserInfo + "RecordPanelMode=2\nPanelName=0x41 256\n"}},
                   "--searchfw userdefined",
                   0,
                   "get userdefined info fail!\n",
                   ""},
        SearchCase{"UserDefinedAllIgnored",
                   {{L"A.bin", "x"},
                    {L"IspUserDefined.txt", kUserInfo + "ModelName=A\nIgnoreSIName=1\nIgnoreModelName=1\n"
                                                        "IgnorePanelName=1\nIgnoreVersionName=1\nIgnoreSnNumber=1\n"}},
                   "--searchfw userdefined",
                   0,
                   "Ignore setting error!get userdefined info fail!\n",
                   ""},
        SearchCase{"UserDefinedBadSiModeCountsAsPlain",
                   {{L"AB.bin", "x"}, {L"IspUserDefined.txt", kUserInfo + "RecordSIMode=7\nSIName=A B\n"}},
                   "--searchfw userdefined",
                   1,
                   "Record si mode setting error!",
                   "AB.bin"},
        SearchCase{"UserDefinedBadVersionModeRefuses",
                   {{L"A.bin", "x"}, {L"IspUserDefined.txt", kUserInfo + "RecordVersionMode=3\nModelName=A\n"}},
                   "--searchfw userdefined",
                   0,
                   "Record version mode setting error!get userdefined info fail!\n",
                   ""},
        SearchCase{"UserDefinedCodeListMustBeNumbers",
                   {{L"A.bin", "x"}, {L"IspUserDefined.txt", kUserInfo + "RecordModelMode=1\nModelName=0x41 B\n"}},
                   "--searchfw userdefined",
                   0,
                   "get userdefined info fail!\n",
                   ""},
        SearchCase{"UserDefinedWithoutFile",
                   {{L"A.bin", "x"}},
                   "--searchfw userdefined",
                   0,
                   "get userdefined info fail!\n",
                   ""},
        SearchCase{"UserDefinedInTheOutputFolder",
                   {{L"SN42.bin", "x"},
                    {L"SN41.bin", "x"},
                    {L"out\\IspUserDefined.txt", kUserInfo + "RecordSnNumberMode=1\nSnNumber=0x53 0x4E 0x34 0x32\n"}},
                   "--outputdir {dir}\\out --searchfw userdefined",
                   1,
                   "",
                   "SN42.bin"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ispfront
