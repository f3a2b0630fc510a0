/*
 * Tests the long-option parser against the real option table. ParseWords builds a
 * VxQeCmdLindParse, registers every entry from LongOptionsFor over a fresh RawOptionValues, and
 * calls GetOptLong until it returns -1, recording each return code and argument, the words in the
 * order the parser left them, and the final index. IndexOf and CodeOf turn an option name into its
 * table position and into the code the parser returns for it. Parameterised cases pin the exact
 * standard-error messages and show that the parse goes on after a refused word. The permutation
 * tests check that non-options are moved behind the options, and a seeded random test checks those
 * invariants over thousands of generated lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "cmd_line_parse.h"
#include "command_line.h"
#include "option_table.h"
#include "test_support.h"

namespace ispfront {
namespace {

using ispfront_test::Capture;

// One parse of `words` with the real option table: what each call returned,
// the words in their final order and the next index.
struct Parse {
  // Every value GetOptLong returned before -1, in call order, so a refused word shows up as '?' in
  // its place.
  std::vector<int> codes;
  std::vector<std::string> args;  // the current argument after each call ("-" for none)
  std::vector<std::string> words;
  // The parser's OptInd after the last call: the index of the first word that is not an option.
  // With {"tool", "--isp", "--fw", "x", "a", "b", "c"} it is 4, pointing at "a".
  int optind = 0;
  // All standard error printed during the parse; it stays empty when capture is false.
  std::string err;
};

// The words are taken by value because the WordVector takes them over and the parser reorders them
// in place.
Parse ParseWords(std::vector<std::string> words, bool capture = true) {
  // The options from LongOptionsFor are bound to raw (a matched flag entry writes into
  // raw.commandFlag), so raw must outlive every GetOptLong call made with them.
  RawOptionValues raw;
  VxQeCmdLindParse parser;
  for (const auto& option : LongOptionsFor(raw)) parser.AddOption(option);
  WordVector vector(std::move(words));
  Parse parse;
  auto run = [&] {
    // -1 is the only end mark; every other value is kept, including '?' for a refused word and 0
    // for entries that store into a flag instead of returning a code.
    for (int code; (code = parser.GetOptLong(vector.Count(), vector.Words())) != -1;) {
      parse.codes.push_back(code);
      // OptArg is null for an option without an argument; recording "-" keeps one args entry per
      // code and keeps "--dsmode=" (an empty argument, "") apart from no argument at all.
      parse.args.push_back(parser.OptArg() ? parser.OptArg() : "-");
    }
  };
  // With capture false the caller can wrap many parses in one outer Capture, as the random test
  // does.
  if (capture) {
    parse.err = Capture(run).err;
  } else {
    run();
  }
  // Reading the words back after the loop shows the order GetOptLong left them in, since it
  // permutes the WordVector's array.
  for (int i = 0; i < vector.Count(); ++i) parse.words.emplace_back(vector.Words()[i]);
  parse.optind = parser.OptInd();
  return parse;
}

// A name missing from the table gives the table size, because find_if then returns end(); with 114
// entries that is 114.
int IndexOf(const char* name) {
  const auto table = OptionTable();
  return static_cast<int>(
      std::find_if(table.begin(), table.end(), [&](const OptionSpec& s) { return std::string(s.name) == name; }) -
      table.begin());
}

// Entries that return a code answer with kOptionCodeBase plus their table position, so every
// expected code here depends on the table order.
int CodeOf(const char* name) { return kOptionCodeBase + IndexOf(name); }

TEST(OptionTable, HasTheEntriesInOrder) {
  const auto table = OptionTable();
  // Pins the count and three positions, since any reordering would shift every CodeOf value.
  ASSERT_EQ(table.size(), 114u);
  EXPECT_STREQ(table[0].name, "verify");
  EXPECT_STREQ(table[7].name, "factoryisp");
  EXPECT_STREQ(table[113].name, "padding");
}

// "--isp" is both a whole name and a prefix of longer names; the exact match wins, and "--ispu"
// resolves to a single entry; both store into a flag and return 0.
TEST(LongOptions, ExactNameWinsOverLongerOnes) {
  const Parse p = ParseWords({"tool", "--isp", "--ispu"});
  EXPECT_EQ(p.codes, (std::vector<int>{0, 0}));
  EXPECT_EQ(p.err, "");
}

TEST(LongOptions, AbbreviationOfOneOptionIsTaken) {
  int index = -1;
  RawOptionValues raw;
  VxQeCmdLindParse parser;
  for (const auto& option : LongOptionsFor(raw)) parser.AddOption(option);
  WordVector words({"tool", "--ispu"});
  // The fourth argument receives the matched entry's table index; "--ispu" is a prefix of
  // "ispuser" alone, so that entry is taken and writes 0x10 into commandFlag.
  EXPECT_EQ(parser.GetOptLong(words.Count(), words.Words(), &index), 0);
  EXPECT_EQ(index, IndexOf("ispuser"));
  EXPECT_EQ(raw.commandFlag, 0x10);
}

struct MessageCase {
  const char* name;
  std::vector<std::string> words;
  std::vector<int> codes;
  std::string err;
};
// Lets gtest print the case name, not the raw struct bytes, when a case fails.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class ParserMessages : public ::testing::TestWithParam<MessageCase> {};

// Each refused word prints one message and returns '?', yet later words are still parsed, as the
// trailing "--isp" returning 0 shows.
TEST_P(ParserMessages, GoToStandardErrorAndTheParseGoesOn) {
  const Parse p = ParseWords(GetParam().words);
  EXPECT_EQ(p.codes, GetParam().codes);
  EXPECT_EQ(p.err, GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    LongOptions, ParserMessages,
    ::testing::Values(
        MessageCase{"Ambiguous",
                    {"tool", "--is"},
                    {'?'},
                    "tool: command '--is' is ambiguous; possibilities: '--isp' '--ispuser'\n '--ispdiff'\n"
                    " '--ispcopy'\n '--ispextflash'\n '--ispchannel'\n"},
        MessageCase{"AmbiguousKeepsTheValueInTheEcho",
                    {"tool", "--sendu=1", "--isp"},
                    {'?', 0},
                    "tool: command '--sendu=1' is ambiguous; possibilities: '--senduserdefinedinfo' "
                    "'--sendudimode'\n"},
        MessageCase{
            "Unrecognized", {"tool", "--nosuch=3", "--isp"}, {'?', 0}, "tool: unrecognized command '--nosuch=3'\n"},
        MessageCase{
            "NoArgumentAllowed", {"tool", "--isp=1"}, {'?'}, "tool: option '--isp' doesn't allow an argument\n"},
        MessageCase{"MissingArgument",
                    {"tool", "--isp", "--dsmode"},
                    {0, '?'},
                    "tool: option '--dsmode' requires an argument\n"},
        MessageCase{"EveryLetterIsRefused",
                    {"tool", "-ab", "--isp"},
                    {'?', '?', 0},
                    "tool: invalid option -- 'a'\ntool: invalid option -- 'b'\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A required argument consumes the next word even when it looks like an option, so "--isp" is
// never parsed and codes has one entry.
TEST(LongOptions, RequiredArgumentTakesTheNextWordWhateverItIs) {
  const Parse p = ParseWords({"tool", "--fw", "--isp"});
  EXPECT_EQ(p.codes, (std::vector<int>{CodeOf("fw")}));
  EXPECT_EQ(p.args, (std::vector<std::string>{"--isp"}));
}

// "--dsmode=" yields an empty argument rather than the missing-argument error that a bare
// "--dsmode" at the end produces.
TEST(LongOptions, ArgumentAfterEquals) {
  const Parse p = ParseWords({"tool", "--comm=6", "--dsmode="});
  EXPECT_EQ(p.codes, (std::vector<int>{CodeOf("comm"), CodeOf("dsmode")}));
  EXPECT_EQ(p.args, (std::vector<std::string>{"6", ""}));
}

// After '?', OptOpt depends on the refusal: a flag entry given a value reports that entry's value
// (0x8), an unknown long name reports 0, and an unknown letter reports the letter itself.
TEST(LongOptions, FailingValueIsKeptForTheCaller) {
  RawOptionValues raw;
  VxQeCmdLindParse parser;
  for (const auto& option : LongOptionsFor(raw)) parser.AddOption(option);
  WordVector words({"tool", "--isp=1", "--nosuch", "-x"});
  Capture([&] {
    EXPECT_EQ(parser.GetOptLong(words.Count(), words.Words()), '?');
    EXPECT_EQ(parser.OptOpt(), 0x8);  // the entry's value
    EXPECT_EQ(parser.GetOptLong(words.Count(), words.Words()), '?');
    EXPECT_EQ(parser.OptOpt(), 0);
    EXPECT_EQ(parser.GetOptLong(words.Count(), words.Words()), '?');
    EXPECT_EQ(parser.OptOpt(), 'x');
  });
}

// Options and the argument x of --fw move forward while a, b and c keep their relative order
// behind them.
TEST(Permutation, NonOptionsEndUpAfterTheOptionsInTheirOrder) {
  const Parse p = ParseWords({"tool", "a", "--isp", "b", "--fw", "x", "c"});
  EXPECT_EQ(p.words, (std::vector<std::string>{"tool", "--isp", "--fw", "x", "a", "b", "c"}));
  EXPECT_EQ(p.optind, 4);
}

// "--" stays with the options and stops the scan, so "--erase" after it remains a non-option;
// optind 5 is just past "--".
TEST(Permutation, DoubleDashEndsTheOptions) {
  const Parse p = ParseWords({"tool", "a", "--isp", "b", "--fw", "x", "--", "--erase", "c"});
  EXPECT_EQ(p.codes.size(), 2u);
  EXPECT_EQ(p.words, (std::vector<std::string>{"tool", "--isp", "--fw", "x", "--", "a", "b", "--erase", "c"}));
  EXPECT_EQ(p.optind, 5);
}

// A single "-" is treated as a non-option and moved behind "--isp".
TEST(Permutation, LoneDashIsANonOption) {
  const Parse p = ParseWords({"tool", "-", "--isp"});
  EXPECT_EQ(p.codes, (std::vector<int>{0}));
  EXPECT_EQ(p.words, (std::vector<std::string>{"tool", "--isp", "-"}));
  EXPECT_EQ(p.optind, 2);
}

// With no words at all, Count is 0 and the first call already returns -1.
TEST(Parser, NoWordsEndAtOnce) {
  const Parse p = ParseWords({});
  EXPECT_TRUE(p.codes.empty());
}

// Random lines from option names, their prefixes, values and noise: the
// parser never reads past its words, keeps every word, and leaves the
// non-options last.
TEST(ParserFuzz, AnyLineIsParsedSafely) {
  // A fixed seed makes every round reproducible, so a failing line can be replayed.
  std::mt19937 random(20240607);
  const auto table = OptionTable();
  const char* noise[] = {"-", "--", "-x", "---", "=", "--=", "a", "0x1F", "\"", "--isp=", "--fw=", "-ab", ""};
  Capture([&] {
    for (int round = 0; round < 3000; ++round) {
      std::vector<std::string> words{"tool"};
      // Zero to eleven words follow "tool" in each round.
      const int count = static_cast<int>(random() % 12);
      for (int i = 0; i < count; ++i) {
        // pick 0 takes a noise word; 1 and 2 take a bare name prefix; 3 appends "=v" to the
        // prefix.
        const int pick = static_cast<int>(random() % 4);
        if (pick == 0) {
          words.push_back(noise[random() % std::size(noise)]);
        } else {
          std::string name = table[random() % table.size()].name;
          // Keeps 1 to size characters, so one name gives anything from a one-letter prefix up to
          // its exact name.
          name.resize(1 + random() % name.size());  // a prefix, sometimes the whole name
          words.push_back("--" + name + (pick == 3 ? "=v" : ""));
        }
      }
      std::vector<std::string> sorted = words;
      const Parse p = ParseWords(words, false);
      ASSERT_GE(p.optind, 1);
      ASSERT_LE(p.optind, static_cast<int>(words.size()));
      std::sort(sorted.begin(), sorted.end());
      std::vector<std::string> after = p.words;
      std::sort(after.begin(), after.end());
      // Sorted copies compare as multisets: the parse may reorder words but never drop, duplicate
      // or alter one.
      ASSERT_EQ(after, sorted);
      for (int i = p.optind; i < static_cast<int>(p.words.size()); ++i) {
        const std::string& w = p.words[static_cast<std::size_t>(i)];
        // A word from optind on may still start with '-' only if a "--" appears before optind; "-"
        // alone passes because its size is below 2.
        const bool afterDoubleDash =
            std::find(p.words.begin(), p.words.begin() + p.optind, std::string("--")) != p.words.begin() + p.optind;
        ASSERT_TRUE(afterDoubleDash || w.size() < 2 || w[0] != '-') << w;
      }
    }
  });
}

}  // namespace
}  // namespace ispfront
