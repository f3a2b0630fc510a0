/*
 * Table-driven tests of the command-line helpers. They cover SplitCommandLine's quoting rules and
 * refusals, SplitString's dropping of empty pieces, and ParseInteger's reading of signed decimal,
 * hex and octal text with 32-bit saturation. Each row carries a name, which becomes the test's
 * name.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace ispfront {
namespace {

struct SplitCase {
  const char* name;
  const char* line;
  bool ok;
  std::vector<std::string> words;
};
// Lets gtest print the row's name instead of a byte dump of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class Splitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, GivesTheWords) {
  std::vector<std::string> words;
  // The words of a refused line are not compared.
  EXPECT_EQ(SplitCommandLine(GetParam().line, words), GetParam().ok);
  if (GetParam().ok) {
    EXPECT_EQ(words, GetParam().words);
  }
}

// Only spaces split words; tabs stay inside them. Quotes may join text across spaces anywhere in a
// word and are removed. An unbalanced quote or an empty quoted part refuses the line.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Splitting,
    ::testing::Values(SplitCase{"QuotedPathIsOneWord",
                                R"(tool --fw "C:\my fw\a.bin" --isp)",
                                true,
                                {"tool", "--fw", R"(C:\my fw\a.bin)", "--isp"}},
                      SplitCase{"QuotedFirstWord", R"("my tool" --isp)", true, {"my tool", "--isp"}},
                      SplitCase{
                          "QuoteInsideAWord", R"(tool --fw="C:\a b\x.bin")", true, {"tool", R"(--fw=C:\a b\x.bin)"}},
                      SplitCase{"QuotesAroundPartOfAWord", R"(a"b c"d)", true, {"ab cd"}},
                      SplitCase{"TwoQuotedPartsInOneWord", R"(x"a b""c d")", true, {"xa bc d"}},
                      // The quoted blank must not be taken for the marker the first one left.
                      SplitCase{"QuotedBlankAfterQuotedWord", R"(tool "a" " ")", true, {"tool", "a", " "}},
                      // Each part goes back to its own place, not to where its text first stands.
                      SplitCase{"QuotedTextAlsoStandingEarlier",
                                R"(tool "a" xyz "b" " xyz ")",
                                true,
                                {"tool", "a", "xyz", "b", " xyz "}},
                      SplitCase{"TabsDoNotSplit", "tool\t--isp --fw\ta.bin", true, {"tool\t--isp", "--fw\ta.bin"}},
                      SplitCase{"RepeatedBlanksAreOneGap", "  tool   --isp  ", true, {"tool", "--isp"}},
                      SplitCase{"BlankLineHasNoWords", "    ", true, {}},
                      SplitCase{"OddQuotesFail", R"(tool --fw "a.bin)", false, {}},
                      SplitCase{"EmptyQuotedPartFails", R"(tool "" --isp)", false, {}},
                      SplitCase{"AdjacentQuotesInAWordFail", R"(tool --fw=""x)", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pieces before, between and after separators are dropped when empty, but a kept piece keeps its
// blanks, as " b" shows.
TEST(CommandLine, SplitStringDropsEmptyPieces) {
  EXPECT_EQ(SplitString("12..30.", "."), (std::vector<std::string>{"12", "30"}));
  EXPECT_EQ(SplitString("a, b,,c", ","), (std::vector<std::string>{"a", " b", "c"}));
  EXPECT_TRUE(SplitString("", ",").empty());
}

struct IntegerCase {
  const char* text;
  bool ok;
  std::int32_t value;
};

class Integers : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(Integers, ReadLikeTheWindowsRuntime) {
  // The value starts at 12345, so each row also shows what a parse writes: -1 for the refused
  // rows, 0 for empty text.
  std::int32_t value = 12345;
  EXPECT_EQ(ParseInteger(GetParam().text, value), GetParam().ok) << GetParam().text;
  EXPECT_EQ(value, GetParam().value) << GetParam().text;
}

// The prefix picks the base: "017" is octal 15 and "08" is refused. Leading blanks are allowed,
// trailing text or a trailing blank refuses, and a lone blank refuses while empty text gives 0.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Integers,
    ::testing::Values(IntegerCase{"0x1F", true, 31}, IntegerCase{"0X1f", true, 31}, IntegerCase{"017", true, 15},
                      IntegerCase{"-3", true, -3}, IntegerCase{"+7", true, 7}, IntegerCase{" 7", true, 7},
                      IntegerCase{"", true, 0}, IntegerCase{"12a", false, -1}, IntegerCase{"7 ", false, -1},
                      IntegerCase{"0x", false, -1}, IntegerCase{"08", false, -1}, IntegerCase{"-", false, -1},
                      IntegerCase{" ", false, -1},
                      // A Windows long has 32 bits: strtol saturates at its limits.
                      IntegerCase{"0xFFFFFFFF", true, 2147483647}, IntegerCase{"2147483648", true, 2147483647},
                      IntegerCase{"-2147483649", true, -2147483647 - 1},
                      IntegerCase{"99999999999999999999999", true, 2147483647}));

}  // namespace
}  // namespace ispfront
