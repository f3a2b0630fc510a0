// Private-profile files: reading, enumerating, writing, and the buffer rules.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "test_paths.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Fixture giving each test its own scratch folder and the path of settings.ini inside it; that
// file does not exist until a test writes it, and every helper reads or writes only that file.
class Profile : public ::testing::Test {
 protected:
  // Writes the bytes as given in binary mode, so CR/LF and LF-only content reach the file
  // unchanged.
  void PutIni(const std::string& content) const {
    std::ofstream(platform::HostPath(ini_), std::ios::binary) << content;
  }

  // Reads the file back byte for byte, so write tests can compare the exact output, line ends
  // included.
  std::string IniText() const {
    std::ifstream in(platform::HostPath(ini_), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Builds the string from the n characters the call reports, not from the NUL; the default for
  // fallback is "dflt", which tests expect for any missing key.
  std::wstring Get(const wchar_t* section, const wchar_t* key, const wchar_t* fallback = L"dflt") const {
    wchar_t buf[256];
    const DWORD n = GetPrivateProfileStringW(section, key, fallback, buf, 256, ini_.c_str());
    return std::wstring(buf, n);
  }

  // A NUL-separated list answer, split.
  std::vector<std::wstring> List(const wchar_t* section, DWORD size = 256) const {
    // The vector is one longer than the size given to the call and filled with '#', so a slot the
    // call does not write never reads as NUL.
    std::vector<wchar_t> buf(size + 1, L'#');
    const DWORD n = GetPrivateProfileStringW(section, nullptr, L"", buf.data(), size, ini_.c_str());
    std::vector<std::wstring> items;
    // Each name starts one past the NUL of the one before. For "General\0Numbers\0\0" with n 16:
    // "General" at 0, "Numbers" at 8, then 16 ends the loop. An answer of 0 gives no items.
    for (DWORD at = 0; at < n; at += static_cast<DWORD>(items.back().size()) + 1) items.emplace_back(buf.data() + at);
    return items;
  }

  // Declared before ini_, so it is built first; ini_'s initializer uses it.
  test::TestFolder folder_;
  const std::wstring ini_ = folder_ / L"settings.ini";
};

// Covers padding, both kinds of quotes, a quote left open, empty values and several integer
// spellings.
constexpr char kSample[] =
    "[General]\r\n"
    "Name=Monitor One\r\n"
    "  Spaced  =   padded value   \r\n"
    "Quoted=\"in quotes\"\r\n"
    "Single='single'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "\r\n"
    "[Numbers]\r\n"
    "Plain=42\r\n"
    "Negative=-17\r\n"
    "Plus=+8\r\n"
    "Trailing=12abc\r\n"
    "Text=abc\r\n"
    "Hex=0x1F\r\n"
    "Blank=\r\n";

TEST_F(Profile, ReadsValuesCaseInsensitivelyWithBlanksAndQuotesStripped) {
  PutIni(kSample);
  struct Case {
    const wchar_t *section, *key, *value;
  } cases[] = {
      {L"General", L"Name", L"Monitor One"},
      {L"GENERAL", L"name", L"Monitor One"},
      {L"general", L"Spaced", L"padded value"},
      {L"General", L"Quoted", L"in quotes"},
      {L"General", L"Single", L"single"},
      {L"General", L"Half", L"\"open"},
      {L"General", L"Empty", L""},
      {L"General", L"Missing", L"dflt"},
      {L"Nowhere", L"Name", L"dflt"},
  };
  // The section and key name the failing case in the message.
  for (const auto& c : cases)
    EXPECT_EQ(Get(c.section, c.key), c.value) << test::Ansi(c.section) << "/" << test::Ansi(c.key);
}

TEST_F(Profile, LfOnlyFilesReadTheSame) {
  PutIni("[A]\nkey=one\nother = two\n[B]\nkey=three");
  EXPECT_EQ(Get(L"A", L"key"), L"one");
  EXPECT_EQ(Get(L"A", L"other"), L"two");
  EXPECT_EQ(Get(L"B", L"key"), L"three");
}

TEST_F(Profile, DefaultLosesTrailingBlanksAndNullIsEmpty) {
  PutIni(kSample);
  // A default loses its trailing blanks as a read value does, and a null default reads as empty.
  EXPECT_EQ(Get(L"General", L"Missing", L"value  "), L"value");
  EXPECT_EQ(Get(L"General", L"Missing", nullptr), L"");
}

TEST_F(Profile, MissingOrUnreadableFileGivesTheDefault) {
  EXPECT_EQ(Get(L"General", L"Name"), L"dflt");
  EXPECT_EQ(GetPrivateProfileIntW(L"General", L"Name", 7, ini_.c_str()), 7u);
  // A folder where the file should be.
  EXPECT_EQ(GetPrivateProfileIntW(L"General", L"Name", 9, folder_.Path().c_str()), 9u);
  wchar_t buf[16];
  // 4 is the length of "dflt" without its NUL.
  EXPECT_EQ(GetPrivateProfileStringW(L"A", L"B", L"dflt", buf, 16, folder_.Path().c_str()), 4u);
  EXPECT_STREQ(buf, L"dflt");
}

TEST_F(Profile, EnumeratesSectionsAndKeys) {
  PutIni(kSample);
  EXPECT_THAT(List(nullptr), ElementsAre(L"General", L"Numbers"));
  EXPECT_THAT(List(L"general"), ElementsAre(L"Name", L"Spaced", L"Quoted", L"Single", L"Half", L"Empty"));
  EXPECT_TRUE(List(L"Nowhere").empty());
}

TEST_F(Profile, SingleValueIsCutToTheBuffer) {
  PutIni(kSample);
  wchar_t buf[8] = {};
  // A buffer of 5 holds 4 characters and the NUL, so "Monitor One" comes back as "Moni" with a
  // count of 4.
  EXPECT_EQ(GetPrivateProfileStringW(L"General", L"Name", L"", buf, 5, ini_.c_str()), 4u);
  EXPECT_STREQ(buf, L"Moni");
  // A size of 0 copies nothing and returns 0.
  EXPECT_EQ(GetPrivateProfileStringW(L"General", L"Name", L"", buf, 0, ini_.c_str()), 0u);
  // The default is cut the same way as a read value.
  EXPECT_EQ(GetPrivateProfileStringW(L"General", L"Missing", L"longdefault", buf, 5, ini_.c_str()), 4u);
  EXPECT_STREQ(buf, L"long");
}

TEST_F(Profile, ListIsCutToTheBufferLessTwoAndEndsInTwoNuls) {
  PutIni(kSample);
  // "General\0Numbers\0\0" is 17 long; a buffer of exactly that counts as cut.
  wchar_t buf[32];
  // With 18 the whole list fits and the count, 16, leaves out only the final NUL.
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, L"", buf, 18, ini_.c_str()), 16u);
  // With 17 the answer counts as cut and the count is size less 2, here 15.
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, L"", buf, 17, ini_.c_str()), 15u);
  EXPECT_EQ(std::wstring(buf, 17), std::wstring(L"General\0Numbers\0\0", 17));
  std::fill(std::begin(buf), std::end(buf), L'#');
  // With 12 the count is 10: "General\0Nu" and then the two NULs at 10 and 11, the second name cut
  // mid-way.
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, L"", buf, 12, ini_.c_str()), 10u);
  EXPECT_EQ(std::wstring(buf, 12), std::wstring(L"General\0Nu\0\0", 12));
  // The same for the keys of a section: "Plain\0...".
  EXPECT_EQ(GetPrivateProfileStringW(L"Numbers", nullptr, L"", buf, 8, ini_.c_str()), 6u);
  EXPECT_EQ(std::wstring(buf, 7), std::wstring(L"Plain\0\0", 7));
}

// A sign is taken, digits stop at the first other character (12abc gives 12), plain text gives 0,
// 0x reads as hex, and an empty value or missing key gives the default 5; -17 comes back as its
// unsigned 32-bit form.
TEST_F(Profile, IntegersReadLikeWindows) {
  PutIni(kSample);
  struct Case {
    const wchar_t* key;
    UINT value;
  } cases[] = {
      {L"Plain", 42},  {L"Negative", static_cast<UINT>(-17)},
      {L"Plus", 8},    {L"Trailing", 12},
      {L"Text", 0},    {L"Hex", 0x1F},
      {L"Blank", 5},   {L"Missing", 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetPrivateProfileIntW(L"numbers", c.key, 5, ini_.c_str()), c.value) << test::Ansi(c.key);
  // The ANSI call on the ANSI form of the same path reads the same value.
  EXPECT_EQ(GetPrivateProfileIntA("Numbers", "Plain", 5, test::Ansi(ini_).c_str()), 42u);
}

TEST_F(Profile, WriteCreatesTheFileAndTheSection) {
  // With no file there, the write creates it with the section header and key, each line ending in
  // CR/LF.
  ASSERT_TRUE(WritePrivateProfileStringW(L"Display", L"Mode", L"fast", ini_.c_str()));
  EXPECT_EQ(IniText(), "[Display]\r\nMode=fast\r\n");
  ASSERT_TRUE(WritePrivateProfileStringW(L"Display", L"Depth", L"32", ini_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"Other", L"Key", L"v", ini_.c_str()));
  EXPECT_EQ(Get(L"display", L"mode"), L"fast");
  EXPECT_EQ(Get(L"Display", L"Depth"), L"32");
  EXPECT_EQ(Get(L"Other", L"Key"), L"v");
  // Sections and keys list in the order they were written.
  EXPECT_THAT(List(nullptr), ElementsAre(L"Display", L"Other"));
  EXPECT_THAT(List(L"Display"), ElementsAre(L"Mode", L"Depth"));
}

TEST_F(Profile, WriteReplacesAKeyAndKeepsTheRestOfTheFile) {
  PutIni("[A]\r\nfirst=1\r\nSecond = 2\r\n[B]\r\nthird=3\r\n");
  // Section and key match regardless of case, and the key keeps its spelling in the file: the list
  // still shows "Second".
  ASSERT_TRUE(WritePrivateProfileStringW(L"a", L"SECOND", L"two", ini_.c_str()));
  EXPECT_EQ(Get(L"A", L"second"), L"two");
  EXPECT_EQ(Get(L"A", L"first"), L"1");
  EXPECT_EQ(Get(L"B", L"third"), L"3");
  EXPECT_THAT(List(L"A"), ElementsAre(L"first", L"Second"));
  // A new key goes at the end of its own section, ahead of [B].
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"new", L"4", ini_.c_str()));
  EXPECT_THAT(List(L"A"), ElementsAre(L"first", L"Second", L"new"));
  EXPECT_EQ(Get(L"B", L"third"), L"3");
}

TEST_F(Profile, AKeyAddedAfterALastLineWithoutItsLineFeedIsALineOfItsOwn) {
  // One file ends with no line end and one with a bare CR; in both the new key must not join the
  // last line.
  for (const char* content : {"[A]\r\nb=1", "[A]\r\nb=1\r"}) {
    PutIni(content);
    ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"c", L"2", ini_.c_str()));
    EXPECT_EQ(Get(L"A", L"b"), L"1") << content;
    EXPECT_EQ(Get(L"A", L"c"), L"2") << content;
    EXPECT_THAT(List(L"A"), ElementsAre(L"b", L"c")) << content;
  }
}

TEST_F(Profile, NullValueDeletesTheKeyAndNullKeyTheSection) {
  PutIni("[A]\r\nk1=1\r\nk2=2\r\n[B]\r\nk=3\r\n");
  // A null value removes that key only.
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"k1", nullptr, ini_.c_str()));
  EXPECT_THAT(List(L"A"), ElementsAre(L"k2"));
  // A null key removes the whole section, found regardless of case.
  ASSERT_TRUE(WritePrivateProfileStringW(L"a", nullptr, nullptr, ini_.c_str()));
  EXPECT_THAT(List(nullptr), ElementsAre(L"B"));
  EXPECT_EQ(Get(L"A", L"k2"), L"dflt");
  EXPECT_EQ(Get(L"B", L"k"), L"3");
  // Deleting what is not there changes nothing and succeeds.
  EXPECT_TRUE(WritePrivateProfileStringW(L"B", L"none", nullptr, ini_.c_str()));
  // The file is left exactly as the deletions made it.
  EXPECT_EQ(IniText(), "[B]\r\nk=3\r\n");
}

TEST_F(Profile, WriteIntoAMissingFolderFails) {
  // Cleared so the error checked comes from this call.
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(L"A", L"k", L"v", (folder_ / L"none\\x.ini").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Profile, AnsiCallsWorkInBytes) {
  const std::string ini = test::Ansi(ini_);
  ASSERT_TRUE(WritePrivateProfileStringA("Sec", "Key", "Value", ini.c_str()));
  char buf[16];
  // Counts and sizes are in bytes: "Value" gives 5.
  EXPECT_EQ(GetPrivateProfileStringA("sec", "key", "", buf, sizeof buf, ini.c_str()), 5u);
  EXPECT_STREQ(buf, "Value");
  // A buffer of 4 bytes holds 3 characters and the NUL.
  EXPECT_EQ(GetPrivateProfileStringA("Sec", "Key", "", buf, 4, ini.c_str()), 3u);
  EXPECT_STREQ(buf, "Val");
  // The section list "Sec\0\0" counts 4, leaving out the final NUL.
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, ini.c_str()), 4u);
  EXPECT_EQ(std::string(buf, 5), std::string("Sec\0\0", 5));
}

}  // namespace

namespace {

TEST_F(Profile, CommentsAreNotKeysAndAValueMayHoldEquals) {
  // The line starting with ';' is no key, the value runs from the first '=', so url reads "a=b",
  // and the blank line between is skipped.
  PutIni("[S]\r\n; a note=not a key\r\nurl=a=b\r\n\r\nlast=1\r\n");
  EXPECT_THAT(List(L"S"), ElementsAre(L"url", L"last"));
  EXPECT_EQ(Get(L"S", L"url"), L"a=b");
  EXPECT_EQ(Get(L"S", L"last"), L"1");
}

}  // namespace

namespace {

TEST_F(Profile, WritesKeepCommentsAndAddKeysToTheirSection) {
  PutIni("; header comment\r\n[A]\r\nk = 1\r\n\r\n[B]\r\nx=y\r\n");
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"n", L"2", ini_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"C", L"z", L"3", ini_.c_str()));
  // A comment before the first section stays at the top, and [A]'s new key lands within [A].
  EXPECT_TRUE(IniText().starts_with("; header comment\r\n[A]\r\n"));
  // A new section goes after all others, at the end of the file.
  EXPECT_TRUE(IniText().ends_with("[B]\r\nx=y\r\n[C]\r\nz=3\r\n"));
  EXPECT_THAT(List(L"A"), ElementsAre(L"k", L"n"));
}

}  // namespace
