/*
 * Checks IniConfigProvider's parsing and typed getters by writing a writer.ini into a scratch
 * folder and loading it through the fixture's Load. Each test writes text, loads it and compares
 * HasSection, HasKey, GetString, GetInt and GetBool answers against case tables. The last two
 * tests cover a failed Load and Reload's reuse of the last loaded path.
 */
#include <gtest/gtest.h>

#include "writer_test_support.h"

namespace {

using writer::core::ErrorCode;
using writer::core::IniConfigProvider;
using writer_test::Narrow;
using writer_test::WriteText;

class IniConfig : public ::testing::Test {
 protected:
  // Loads `text` as a writer.ini.
  void Load(std::string_view text) {
    WriteText(path_, text);
    ASSERT_EQ(config_.Load(path_), ErrorCode::Success);
  }
  test::ScratchFolder folder_{writer_test::ScratchName(L"ini")};
  // folder_ must stay declared before path_, because members initialise in declaration order and
  // path_ is built from folder_.
  std::string path_ = Narrow(folder_ / L"writer.ini");
  IniConfigProvider config_;
};

TEST_F(IniConfig, ReadsSectionsKeysAndValuesAsTheFileWritesThem) {
  Load("orphan=before any section\r\n"
       "; a comment\n"
       "  # another comment\n"
       "[ LOGGING ]\n"
       "  Level  =  DEBUG  \r\n"
       "FilePath = logs\\writer.log\n"
       "Formula = a=b=c\n"
       "Empty =\n"
       "no equals sign here\n"
       "[Empty]\n"
       "[ ]\n"
       "hidden = under an empty name\n"
       "[LOGGING]\n"
       "MaxFiles = 7\n"
       "level = lower-case key\n"
       "MaxFiles = 9\n");

  struct Case {
    const char* section;
    const char* key;
    bool present;
    const char* value;
  };
  const Case cases[] = {
      {"LOGGING", "Level", true, "DEBUG"},
      {"LOGGING", "FilePath", true, "logs\\writer.log"},
      {"LOGGING", "Formula", true, "a=b=c"},    // split at the first "="
      {"LOGGING", "Empty", true, ""},
      {"LOGGING", "MaxFiles", true, "9"},       // a repeated section goes on; the later value wins
      {"LOGGING", "level", true, "lower-case key"},
      {"LOGGING", "orphan", false, ""},         // pairs before any section are dropped
      {"LOGGING", "no equals sign here", false, ""},
      {"", "hidden", false, ""},                // and so are those under an empty name
      {"logging", "Level", false, ""},          // names are compared byte for byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(config_.HasKey(c.section, c.key), c.present) << c.section << "/" << c.key;
    // Present keys pass "?" as the default, so a stored empty value (Empty) reads "" rather than
    // the default. Absent keys pass "" to match their expected value.
    EXPECT_EQ(config_.GetString(c.section, c.key, c.present ? "?" : ""), c.value) << c.section << "/" << c.key;
  }
  EXPECT_TRUE(config_.HasSection("LOGGING"));
  EXPECT_TRUE(config_.HasSection("Empty"));  // made at once, even when it stays empty
  EXPECT_TRUE(config_.HasSection(""));       // an empty name too, though its pairs are dropped
  EXPECT_EQ(config_.GetString("Missing", "Key", "fallback"), "fallback");
}

TEST_F(IniConfig, NumbersTakeTheLeadingDecimalIntegerElseTheDefault) {
  Load("[S]\n"
       "plain = 42\n"
       "suffix = 1048576bytes\n"
       "signed = -5\n"
       "spaced = +17\n"
       "word = abc\n"
       "hex = 0x10\n"
       "huge = 99999999999\n"
       "limit = 2147483647\n"
       "empty =\n");
  // With default 3, "1048576bytes" stops at the first non-digit and gives 1048576, and "0x10"
  // stops after the 0 and gives 0. "99999999999" does not fit an int and falls back to 3, while
  // 2147483647 still fits.
  const std::pair<const char*, int> cases[] = {{"plain", 42}, {"suffix", 1048576}, {"signed", -5}, {"spaced", 17},
                                               {"word", 3},   {"hex", 0},          {"huge", 3},    {"limit", 2147483647},
                                               {"empty", 3},  {"absent", 3}};
  for (const auto& [key, expected] : cases) EXPECT_EQ(config_.GetInt("S", key, 3), expected) << key;
}

TEST_F(IniConfig, BooleansKnowThreeWordsEachWay) {
  Load("[S]\na=1\nb=TRUE\nc=Yes\nd=0\ne=False\nf=No\ng=off\nh=\ni=2\n");
  // The six words match in the mixed cases shown (TRUE, Yes, False). "off", an empty value and "2"
  // are none of them, so they give the default.
  const std::pair<const char*, bool> withDefaultTrue[] = {{"a", true},  {"b", true},  {"c", true},
                                                          {"d", false}, {"e", false}, {"f", false},
                                                          {"g", true},  {"h", true},  {"i", true}};
  for (const auto& [key, expected] : withDefaultTrue) EXPECT_EQ(config_.GetBool("S", key, true), expected) << key;
  // With default false, "off" reads false, so it yields the default rather than a value of its
  // own.
  EXPECT_FALSE(config_.GetBool("S", "g", false));
}

TEST_F(IniConfig, AFileThatCannotBeOpenedChangesNothing) {
  Load("[KEEP]\nkey=value\n");
  // The failed load answers FileNotFound and leaves the earlier contents in place.
  EXPECT_EQ(config_.Load(Narrow(folder_ / L"missing.ini")), ErrorCode::FileNotFound);
  EXPECT_EQ(config_.GetString("KEEP", "key", ""), "value");

  // Reload reads the file that loaded last.
  WriteText(path_, "[NEW]\nkey=changed\n");
  EXPECT_EQ(config_.Reload(), ErrorCode::Success);
  // KEEP is gone, so a reload replaces the contents rather than merging into them.
  EXPECT_FALSE(config_.HasSection("KEEP"));
  EXPECT_EQ(config_.GetString("NEW", "key", ""), "changed");
}

TEST(IniConfigFresh, ReloadWithoutALoadIsFileNotFound) {
  IniConfigProvider config;
  // With no successful Load there is no path to reread.
  EXPECT_EQ(config.Reload(), ErrorCode::FileNotFound);
}

}  // namespace
