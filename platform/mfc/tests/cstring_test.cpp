/*
 * Checks CStringW, CStringA and CString: construction, wide and narrow conversion, comparison,
 * search, slicing, trimming, editing, tokenizing, buffer lending, character access and Format. The
 * slice and wide-format cases are table-driven parameterized suites. Each table row carries a name
 * that gtest prints and uses as the test name. The helpers W and A copy a string out by pointer
 * and length, so embedded nulls and the exact length are part of every comparison.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Builds the std::wstring from pointer and GetLength rather than from null-terminated text, so an
// embedded L'\0' (as in "a\0b") survives and a wrong length shows.
std::wstring W(const CStringW& s) { return std::wstring(s.GetString(), s.GetLength()); }
std::string A(const CStringA& s) { return std::string(s.GetString(), s.GetLength()); }

TEST(CString, ConstructsFromWideNarrowPartsAndRepeats) {
  EXPECT_EQ(W(CStringW()), L"");
  // A null pointer constructs an empty string rather than failing.
  EXPECT_EQ(W(CStringW(static_cast<const wchar_t*>(nullptr))), L"");
  EXPECT_EQ(W(CStringW(L"abc")), L"abc");
  EXPECT_EQ(W(CStringW("abc")), L"abc");  // through the ANSI code page
  EXPECT_EQ(W(CStringW(L"abcdef", 3)), L"abc");
  EXPECT_EQ(W(CStringW(L"a\0b", 3)), std::wstring(L"a\0b", 3));
  // A negative length gives an empty string.
  EXPECT_EQ(W(CStringW(L"abc", -1)), L"");
  EXPECT_EQ(W(CStringW(L'x', 3)), L"xxx");
  EXPECT_EQ(A(CStringA(L"abc")), "abc");
  EXPECT_EQ(A(CStringA("abcdef", 2)), "ab");
}

TEST(CString, AssignsAndAppends) {
  CString s = L"ab";
  s += L"cd";
  s += L'e';
  s += CString(L"f");
  s += "g";
  EXPECT_EQ(W(s), L"abcdefg");
  s = L'z';
  EXPECT_EQ(W(s), L"z");
  s = "narrow";
  EXPECT_EQ(W(s), L"narrow");
  s.Append(L"12345", 2);
  s.AppendChar(L'!');
  EXPECT_EQ(W(s), L"narrow12!");
  // The source points into s's own buffer at offset 2 of "narrow12!", so SetString must read it
  // before overwriting; the three units from offset 2 are "rro".
  s.SetString(s.GetString() + 2, 3);  // a part of itself
  EXPECT_EQ(W(s), L"rro");
  EXPECT_EQ(W(CString(L"a") + L"b" + CString(L"c") + L'd'), L"abcd");
  EXPECT_EQ(W(L"x" + CString(L"y")), L"xy");
  EXPECT_EQ(W(L'x' + CString(L"y")), L"xy");
}

TEST(CString, ComparesByCodeUnitAndFoldsOnlyAsciiLetters) {
  EXPECT_EQ(CString(L"abc").Compare(L"abc"), 0);
  EXPECT_LT(CString(L"ab").Compare(L"abc"), 0);
  EXPECT_GT(CString(L"b").Compare(L"abc"), 0);
  // The unit 0xE9 is above L'z' (0x7A), so a code-unit comparison places it after.
  EXPECT_GT(CString(L"\xE9").Compare(L"z"), 0);  // above ASCII compares as a larger unit
  EXPECT_EQ(CString(L"Monitor Name:ABC").CompareNoCase(L"monitor name:abc"), 0);
  EXPECT_NE(CString(L"\xC9").CompareNoCase(L"\xE9"), 0);  // only ASCII letters fold
  EXPECT_LT(CString(L"A").CompareNoCase(L"b"), 0);
  // A non-empty string compared with a null pointer answers exactly 1.
  EXPECT_EQ(CString(L"x").Compare(nullptr), 1);
  EXPECT_TRUE(CString(L"a") == L"a");
  EXPECT_TRUE(L"a" == CString(L"a"));
  EXPECT_TRUE(CString(L"a") != CString(L"b"));
  EXPECT_TRUE(CString(L"a") < L"b");
  EXPECT_TRUE(L"b" > CString(L"a"));
  EXPECT_TRUE(CString(L"a") <= CString(L"a"));
  EXPECT_TRUE(L"a" >= CString(L"a"));
}

TEST(CString, FindsCharactersAndTexts) {
  const CString s = L"abcabc";
  EXPECT_EQ(s.Find(L'b'), 1);
  // Starting at index 2 skips the 'b' at 1 and finds the one at 4.
  EXPECT_EQ(s.Find(L'b', 2), 4);
  EXPECT_EQ(s.Find(L'z'), -1);
  // A start equal to the length (6), or a negative start, finds nothing.
  EXPECT_EQ(s.Find(L'a', 6), -1);
  EXPECT_EQ(s.Find(L'a', -1), -1);
  EXPECT_EQ(s.Find(L"ca"), 2);
  EXPECT_EQ(s.Find(L"bc", 3), 4);
  // An empty search text is found at the start index even when that index is the length, 6 here;
  // from 7, past the end, the search fails.
  EXPECT_EQ(s.Find(L"", 6), 6);
  EXPECT_EQ(s.Find(L"x", 7), -1);
  EXPECT_EQ(s.ReverseFind(L'a'), 3);
  EXPECT_EQ(s.ReverseFind(L'z'), -1);
  EXPECT_EQ(s.FindOneOf(L"xc"), 2);
  // An empty set matches no character.
  EXPECT_EQ(s.FindOneOf(L""), -1);
}

// One row of the slice table: take applies an operation to "abcdef", and expected is its result.
struct Slice {
  const char* name;
  CString (*take)(const CString&);
  const wchar_t* expected;
};

// Lets gtest print a row by its name instead of by its bytes.
void PrintTo(const Slice& s, std::ostream* os) { *os << s.name; }

class CStringSlices : public ::testing::TestWithParam<Slice> {};

TEST_P(CStringSlices, ClampOutOfRangeArguments) {
  EXPECT_EQ(W(GetParam().take(CString(L"abcdef"))), GetParam().expected);
}

// Out-of-range arguments are clamped. Left(99) and Right(99) give the whole text. Mid(4, 9) stops
// at the end, giving "ef". Mid(-3, 2) treats the first index as 0, giving "ab". Mid(9) starts past
// the end, giving "". SpanIncluding stops at the first character outside the set, and
// SpanExcluding at the first inside it. The last lambda names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    CString, CStringSlices,
    ::testing::Values(Slice{"Left", [](const CString& s) { return s.Left(2); }, L"ab"},
                      Slice{"LeftTooMany", [](const CString& s) { return s.Left(99); }, L"abcdef"},
                      Slice{"LeftNegative", [](const CString& s) { return s.Left(-1); }, L""},
                      Slice{"Right", [](const CString& s) { return s.Right(2); }, L"ef"},
                      Slice{"RightTooMany", [](const CString& s) { return s.Right(99); }, L"abcdef"},
                      Slice{"Mid", [](const CString& s) { return s.Mid(2); }, L"cdef"},
                      Slice{"MidCount", [](const CString& s) { return s.Mid(1, 2); }, L"bc"},
                      Slice{"MidPastEnd", [](const CString& s) { return s.Mid(4, 9); }, L"ef"},
                      Slice{"MidNegativeFirst", [](const CString& s) { return s.Mid(-3, 2); }, L"ab"},
                      Slice{"MidBeyond", [](const CString& s) { return s.Mid(9); }, L""},
                      Slice{"SpanIncluding", [](const CString& s) { return s.SpanIncluding(L"cba"); }, L"abc"},
                      Slice{"SpanExcluding", [](const CString& s) { return s.SpanExcluding(L"dx"); }, L"abc"},
                      Slice{"SpanExcludingNone", [](const CString& s) { return s.SpanExcluding(L"xy"); },
                            L"abcdef"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CString, TrimsWhiteSpaceCharactersAndSets) {
  // Trim with no argument removes space, tab, CR, LF, VT and FF from both ends but keeps the inner
  // space and comma; Remove then deletes each of those and returns its count of 1.
  CString s = L" \t\r\n 12 34,56 \v\f";
  s.Trim();
  EXPECT_EQ(W(s), L"12 34,56");
  EXPECT_EQ(s.Remove(L' '), 1);
  EXPECT_EQ(s.Remove(L','), 1);
  EXPECT_EQ(W(s), L"123456");
  EXPECT_EQ(W(CString(L"xxabcxx").Trim(L'x')), L"abc");
  EXPECT_EQ(W(CString(L"xyabcyx").TrimLeft(L"xy")), L"abcyx");
  EXPECT_EQ(W(CString(L"xyabcyx").TrimRight(L"xy")), L"xyabc");
  // When every character is in the set, trimming leaves nothing.
  EXPECT_EQ(W(CString(L"xyxy").Trim(L"xy")), L"");
  EXPECT_EQ(W(CString(L"  ").Trim()), L"");
}

TEST(CString, ReplacesInsertsAndDeletes) {
  CString s = L"a-b-c";
  EXPECT_EQ(s.Replace(L'-', L'+'), 2);
  EXPECT_EQ(W(s), L"a+b+c");
  // Replace returns the number of replacements; replacing "+" with "--" twice grows the length
  // from 5 to 7.
  EXPECT_EQ(s.Replace(L"+", L"--"), 2);
  EXPECT_EQ(W(s), L"a--b--c");
  // An empty search text replaces nothing and returns 0.
  EXPECT_EQ(s.Replace(L"", L"x"), 0);
  EXPECT_EQ(s.Replace(L"--", L""), 2);
  EXPECT_EQ(W(s), L"abc");
  // Insert returns the new length. 'X' at 1 in "abc" gives "aXbc" (4). Index 99 is clamped to the
  // end, giving "aXbcyz" (6). Index -5 is clamped to 0, giving "<aXbcyz" (7).
  EXPECT_EQ(s.Insert(1, L'X'), 4);
  EXPECT_EQ(s.Insert(99, L"yz"), 6);
  EXPECT_EQ(s.Insert(-5, L"<"), 7);
  EXPECT_EQ(W(s), L"<aXbcyz");
  // Delete returns the new length. Two units from index 1 of "<aXbcyz" leave "<bcyz" (5). A count
  // of 99 from index 3 removes to the end, leaving "<bc" (3). Index 9 lies past the end and
  // removes nothing.
  EXPECT_EQ(s.Delete(1, 2), 5);
  EXPECT_EQ(s.Delete(3, 99), 3);
  EXPECT_EQ(s.Delete(9), 3);
  EXPECT_EQ(W(s), L"<bc");
}

TEST(CString, ChangesCaseOfAsciiLettersAndReverses) {
  // The unit 0xE9 is left as it is by MakeUpper and MakeLower; only the ASCII letters change case.
  CString s = L"Ab\xE9z1";
  EXPECT_EQ(W(s.MakeUpper()), L"AB\xE9Z1");
  EXPECT_EQ(W(s.MakeLower()), L"ab\xE9z1");
  // The literal is split because 'b' and 'a' are hex digits and would otherwise extend the \x
  // escape.
  EXPECT_EQ(W(s.MakeReverse()), L"1z\xE9" L"ba");
}

TEST(CString, TokenizesSkippingLeadingDelimiters) {
  const CString s = L",,a,bc;;d";
  std::vector<std::wstring> tokens;
  int at = 0;
  // Tokenize returns the next token and moves `at` past it, setting `at` to -1 once no token
  // remains, so the loop tests `at` rather than the token. Leading delimiters are skipped, so
  // ",,a" first gives "a", and ";;" between tokens yields no empty token.
  for (CString t = s.Tokenize(L",;", at); at != -1; t = s.Tokenize(L",;", at)) tokens.push_back(W(t));
  EXPECT_EQ(tokens, (std::vector<std::wstring>{L"a", L"bc", L"d"}));
  at = 1;
  // With an empty delimiter set, the rest of the text from index 1 comes back as one token, and
  // `at` stays 1.
  EXPECT_EQ(W(s.Tokenize(L"", at)), L",a,bc;;d");
  EXPECT_EQ(at, 1);
  at = 0;
  // A text made only of delimiters yields an empty token and sets `at` to -1 at once.
  EXPECT_EQ(W(CString(L";;").Tokenize(L";", at)), L"");
  EXPECT_EQ(at, -1);
}

TEST(CString, LendsItsBufferToAnApi) {
  CString s = L"ab";
  // The buffer must hold what wcscpy writes: the nine characters of "filled in" and their
  // terminator.
  wchar_t* p = s.GetBuffer(10);
  wcscpy(p, L"filled in");
  // ReleaseBuffer without a length measures up to the first null, giving 9.
  s.ReleaseBuffer();
  EXPECT_EQ(W(s), L"filled in");
  p = s.GetBuffer(4);
  p[2] = L'\0';
  s.ReleaseBuffer(2);
  EXPECT_EQ(W(s), L"fi");
  // GetBufferSetLength fixes the length at 3 at once, so the unit at index 2 must be filled before
  // the buffer is released.
  p = s.GetBufferSetLength(3);
  p[2] = L'x';
  s.ReleaseBuffer(3);
  EXPECT_EQ(W(s), L"fix");
  s.Truncate(1);
  EXPECT_EQ(W(s), L"f");
  s.Empty();
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CString, ReadsAndWritesSingleCharacters) {
  CString s = L"abc";
  EXPECT_EQ(s.GetAt(1), L'b');
  EXPECT_EQ(s[2], L'c');
  s.SetAt(0, L'X');
  EXPECT_EQ(W(s), L"Xbc");
  // Index 3 is one past the last character of "Xbc", and GetAt throws rather than reading it.
  EXPECT_THROW(s.GetAt(3), std::out_of_range);
}

struct WideFormat {
  const char* name;
  CStringW (*make)();
  const wchar_t* expected;
};

void PrintTo(const WideFormat& f, std::ostream* os) { *os << f.name; }

class CStringWideFormat : public ::testing::TestWithParam<WideFormat> {};

TEST_P(CStringWideFormat, ReadsTheFormatAsTheWindowsRuntimeDoes) {
  EXPECT_EQ(W(GetParam().make()), GetParam().expected);
}

// Formats into a fresh string so each table row is a single expression.
template <typename... Args>
CStringW FormatW(const wchar_t* format, Args... args) {
  CStringW s;
  s.Format(format, args...);
  return s;
}

// Wide Format follows the Windows runtime. %s and %c take wide arguments, %S and %C narrow ones; h
// forces narrow and l forces wide. %hd cuts 70000 to 16 bits, giving 4464; %hhu cuts 300 to 8
// bits, giving 44; %hx prints 0x12345 as 2345. %ld is 32 bits. %.0d prints nothing for 0. A null
// string prints "(null)". An unknown conversion and a trailing % are copied as they are.
INSTANTIATE_TEST_SUITE_P(
    CString, CStringWideFormat,
    ::testing::Values(
        WideFormat{"WideS", [] { return FormatW(L"[%s]", L"wide"); }, L"[wide]"},
        WideFormat{"NarrowUpperS", [] { return FormatW(L"[%S]", "narrow"); }, L"[narrow]"},
        WideFormat{"NarrowHs", [] { return FormatW(L"[%hs]", "narrow"); }, L"[narrow]"},
        WideFormat{"WideLs", [] { return FormatW(L"[%ls]", L"wide"); }, L"[wide]"},
        WideFormat{"NullString", [] { return FormatW(L"%s", static_cast<const wchar_t*>(nullptr)); }, L"(null)"},
        WideFormat{"StringWidthAndPrecision", [] { return FormatW(L"[%5s|%-5s|%.2s]", L"ab", L"cd", L"efgh"); },
                   L"[   ab|cd   |ef]"},
        WideFormat{"Characters", [] { return FormatW(L"%c%C%hc%lc", L'\x4E2D', 'n', 'h', L'l'); },
                   L"\x4E2Dnhl"},
        WideFormat{"Decimal", [] { return FormatW(L"%d %i %u %d", 42, -7, 4294967295u, INT_MIN); },
                   L"42 -7 4294967295 -2147483648"},
        WideFormat{"HexAndOctal", [] { return FormatW(L"%x %X %02X %o 0x%x,", 255, 0xABCD, 5, 8, 0x8a); },
                   L"ff ABCD 05 10 0x8a,"},
        WideFormat{"Flags", [] { return FormatW(L"[%+d|% d|%-4d|%04d|%#x|%#o|%.3d|%.0d]", 5, 5, 5, -5, 255, 8, 7, 0); },
                   L"[+5| 5|5   |-005|0xff|010|007|]"},
        WideFormat{"StarWidthAndPrecision", [] { return FormatW(L"[%*d|%-*d|%.*d]", 4, 1, 3, 2, 3, 9); },
                   L"[   1|2  |009]"},
        WideFormat{"LongIsThirtyTwoBits", [] { return FormatW(L"%ld %lu %lx", static_cast<LONG>(-1), static_cast<DWORD>(7), static_cast<DWORD>(0xFFFFFFFF)); },
                   L"-1 7 ffffffff"},
        WideFormat{"SixtyFourBits", [] { return FormatW(L"%lld %I64u %llx", -1LL, 18446744073709551615ULL, 0x1234567890ULL); },
                   L"-1 18446744073709551615 1234567890"},
        WideFormat{"ShortAndChar", [] { return FormatW(L"%hd %hhu %hx", 70000, 300, 0x12345); }, L"4464 44 2345"},
        WideFormat{"PointerSized", [] { return FormatW(L"%Iu %zu", static_cast<std::size_t>(12), static_cast<std::size_t>(34)); },
                   L"12 34"},
        WideFormat{"Floating", [] { return FormatW(L"%.2f %e %g", 3.14159, 1.5, 0.5); }, L"3.14 1.500000e+00 0.5"},
        WideFormat{"Percent", [] { return FormatW(L"100%% %d", 1); }, L"100% 1"},
        WideFormat{"UnknownConversionIsKept", [] { return FormatW(L"%y %d", 3); }, L"%y 3"},
        WideFormat{"TrailingPercent", [] { return FormatW(L"end%"); }, L"end%"},
        WideFormat{"FullWidthText", [] { return FormatW(L"%d:S-%X,R-%X\xFF1B", 0, 0x12, 0x34); }, L"0:S-12,R-34\xFF1B"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CString, FormatsPointersInFullWidthUpperCase) {
  // The pointer exists only for its printed form. %p zero-pads to two upper-case hex digits per
  // pointer byte: 16 digits on 64-bit builds, 8 on 32-bit ones.
  const auto p = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xABC));
  const std::wstring expected = sizeof(void*) == 8 ? L"0000000000000ABC" : L"00000ABC";
  EXPECT_EQ(W(FormatW(L"%p", p)), expected);
}

TEST(CString, NarrowFormatTakesNarrowS) {
  CStringA s;
  // In a narrow Format the roles swap: %s and %c take narrow arguments, %S and %C wide ones, while
  // %ls stays wide.
  s.Format("%s|%S|%ls|%c|%C", "n", L"w", L"l", 'c', L'W');
  EXPECT_EQ(A(s), "n|w|l|c|W");
}

TEST(CString, SmallPointerIsAStringResourceId) {
  // This test program has no string resources.
  CString text(reinterpret_cast<const wchar_t*>(101));
  EXPECT_TRUE(text.IsEmpty());
  CString loaded = L"old";
  // LoadString fails for a missing id and empties the string instead of keeping "old".
  EXPECT_FALSE(loaded.LoadString(101));
  EXPECT_TRUE(loaded.IsEmpty());
  // Narrow assignment takes the same resource-id path.
  loaded = reinterpret_cast<const char*>(102);
  EXPECT_TRUE(loaded.IsEmpty());
}

TEST(CString, FormatsLongTextsAndNamedWidths) {
  CString s;
  s.Format(L"Fail, Error code:0x%X!!", 0xD67u);
  EXPECT_EQ(W(s), L"Fail, Error code:0xD67!!");
  s.AppendFormat(L" %ls/%hs/%d", L"wide", "narrow", -3);
  EXPECT_EQ(W(s), L"Fail, Error code:0xD67!! wide/narrow/-3");
  // The result keeps all 5000 characters, so Format is not limited to short output.
  s.Format(L"%s", std::wstring(5000, L'z').c_str());
  EXPECT_EQ(s.GetLength(), 5000);
}

TEST(CString, AppendFormatKeepsWhatIsThere) {
  CString s = L"I2CWriteLength: 2, Data:";
  for (int b : {0x51, 0x8A}) s.AppendFormat(L"0x%x,", b);
  EXPECT_EQ(W(s), L"I2CWriteLength: 2, Data:0x51,0x8a,");
  // s is both the target and an argument, so Format must read the argument before replacing s's
  // content; the old text is kept, followed by "_3".
  s.Format(L"%s_%d", static_cast<const wchar_t*>(s), 3);  // the string itself as an argument
  EXPECT_EQ(W(s), L"I2CWriteLength: 2, Data:0x51,0x8a,_3");
}

}  // namespace
