// Random command lines through the whole front end up to the records:
// nothing may crash, read out of bounds or leave a field unterminated.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "option_table.h"
#include "parse_support.h"

namespace ispfront {
namespace {

using ispfront_test::Scratch;

// Picks one of the fixed values with random() % 24. About one call in sixteen it then appends 200
// to 399 'q' characters, so some values overflow a field however short the chosen value is.
std::string RandomValue(std::mt19937& random) {
  static const char* const values[] = {"0",
                                       "1",
                                       "-1",
                                       "0x1F",
                                       "017",
                                       "08",
                                       "255",
                                       "256",
                                       "1,2,3",
                                       "1.2",
                                       "a.bin",
                                       "..\\a.bin",
                                       "C:\\x",
                                       "/x",
                                       "",
                                       "auto",
                                       "prefix",
                                       "userdefined",
                                       "isp",
                                       "gen2",
                                       "12.30",
                                       "0x6E,0x51,0x82,1,2",
                                       "99999999999",
                                       "x y"};
  std::string value = values[random() % std::size(values)];
  if (random() % 16 == 0) value.append(200 + random() % 200, 'q');  // past a 260-character field
  return value;
}

// Each of the 500 rounds builds a line of "tool" plus zero to nine options taken at random from
// the option table, with or without values. Every line that parses must leave the records bounded.
TEST(FrontEndFuzz, RandomLinesAreHandledSafely) {
  Scratch folder;
  // 70000 bytes rounds up to two 65536-byte banks, so --fw a.bin reaches the bank layout.
  folder.WriteSized(L"a.bin", 70000);
  folder.Write(L"IspSetting.ini", "[ISP_Fw]\nstrFwPrefix=a\n");
  folder.Write(L"IspUserDefined.txt", "[UserDefinedInfo]\nModelName=a\n");
  const auto table = OptionTable();
  // The fixed seed gives the same 500 lines on every run, so the line streamed with a failed
  // assertion can be replayed.
  std::mt19937 random(77);
  ispfront_test::Capture([&] {
    for (int round = 0; round < 500; ++round) {
      std::string line = "tool";
      const int count = static_cast<int>(random() % 10);
      for (int i = 0; i < count; ++i) {
        const OptionSpec& spec = table[random() % table.size()];
        line += std::string(" --") + spec.name;
        // Form 0 leaves the option bare, 1 puts a value in the next word and 2 joins it with '='.
        // Form 3 adds a quoted word only one time in eight and otherwise stays bare.
        const int form = static_cast<int>(random() % 4);
        if (form == 1) line += " " + RandomValue(random);
        if (form == 2) line += "=" + RandomValue(random);
        if (form == 3 && random() % 8 == 0) line += " \"q r\"";
      }
      std::vector<std::string> words;
      // Lines the splitter refuses, or that have more than kMaxWords words, are skipped, so only
      // lines within the word limit reach the parse.
      if (!SplitCommandLine(line, words) || words.size() > kMaxWords) continue;
      const auto parsed = ispfront_test::ParseLine(line, folder, false);
      // Any other return value counts as a failure, as a crash would.
      ASSERT_TRUE(parsed.result == 0 || parsed.result == 1) << line;
      if (parsed.result == 1) {
        const auto& r = parsed.Param();
        // A length under 260 shows that each text field ends inside its 260 characters even after
        // an over-long value.
        ASSERT_LT(std::wcslen(r.settingFile), 260u) << line;
        ASSERT_LT(std::strlen(r.bootPath), 260u) << line;
        // 512 is the bank limit that Banks.MoreThan512InAllAreRefused checks.
        ASSERT_LE(r.banks.count, 512) << line;
        ASSERT_LT(std::strlen(parsed.Sign().sigFile), 260u) << line;
      }
    }
  });
}

}  // namespace
}  // namespace ispfront
