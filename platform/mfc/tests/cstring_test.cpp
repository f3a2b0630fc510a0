#include <afxwin.h>

#include <gtest/gtest.h>

namespace {

TEST(CString, ConstructsFromTextsCharactersAndTheOtherWidth) {
  EXPECT_EQ(CString(), L"");
  EXPECT_EQ(CString(static_cast<const wchar_t*>(nullptr)), L"");
  EXPECT_EQ(CString(L"abc"), L"abc");
  EXPECT_EQ(CString(L"abcdef", 3), L"abc");
  EXPECT_EQ(CString(L'x', 3), L"xxx");
  EXPECT_EQ(CStringW("plain"), L"plain");
  EXPECT_EQ(CStringA(L"plain"), "plain");
  CStringA narrow = L"wide";
  narrow += L"r";
  EXPECT_EQ(narrow, "wider");
}

TEST(CString, SmallPointerIsAStringResourceId) {
  // IspFront and this test program have no string resources.
  CString text(reinterpret_cast<const wchar_t*>(101));
  EXPECT_TRUE(text.IsEmpty());
  CString loaded = L"old";
  EXPECT_FALSE(loaded.LoadString(101));
  EXPECT_TRUE(loaded.IsEmpty());
}

TEST(CString, PartsClampToTheText) {
  const CString s = L"abcdef";
  EXPECT_EQ(s.Left(2), L"ab");
  EXPECT_EQ(s.Left(99), L"abcdef");
  EXPECT_EQ(s.Left(-1), L"");
  EXPECT_EQ(s.Right(2), L"ef");
  EXPECT_EQ(s.Right(99), L"abcdef");
  EXPECT_EQ(s.Mid(2), L"cdef");
  EXPECT_EQ(s.Mid(2, 2), L"cd");
  EXPECT_EQ(s.Mid(9), L"");
  EXPECT_EQ(s.SpanIncluding(L"abx"), L"ab");
  EXPECT_EQ(s.SpanExcluding(L"dx"), L"abc");
  EXPECT_EQ(s.GetAt(1), L'b');
  EXPECT_EQ(s[5], L'f');
}

TEST(CString, Searches) {
  const CString s = L"a.b.c";
  EXPECT_EQ(s.Find(L'.'), 1);
  EXPECT_EQ(s.Find(L'.', 2), 3);
  EXPECT_EQ(s.Find(L"b.c"), 2);
  EXPECT_EQ(s.Find(L"x"), -1);
  EXPECT_EQ(s.Find(L'.', 9), -1);
  EXPECT_EQ(s.ReverseFind(L'.'), 3);
  EXPECT_EQ(s.FindOneOf(L"cb"), 2);
}

TEST(CString, EditsInPlace) {
  CString s = L"aXbXc";
  EXPECT_EQ(s.Replace(L'X', L'-'), 2);
  EXPECT_EQ(s, L"a-b-c");
  EXPECT_EQ(s.Replace(L"-", L"--"), 2);
  EXPECT_EQ(s, L"a--b--c");
  EXPECT_EQ(s.Replace(L"--", L""), 2);
  EXPECT_EQ(s, L"abc");
  EXPECT_EQ(s.Remove(L'b'), 1);
  EXPECT_EQ(s.Insert(1, L"BB"), 4);
  EXPECT_EQ(s, L"aBBc");
  EXPECT_EQ(s.Insert(99, L'!'), 5);
  EXPECT_EQ(s.Delete(1, 2), 3);
  EXPECT_EQ(s, L"ac!");
  s.SetAt(0, L'A');
  s.MakeReverse();
  EXPECT_EQ(s, L"!cA");
  s.MakeUpper();
  EXPECT_EQ(s, L"!CA");
  s.MakeLower();
  EXPECT_EQ(s, L"!ca");
  s.Truncate(1);
  EXPECT_EQ(s, L"!");
}

TEST(CString, Trims) {
  CString s = L" \t x y \n";
  EXPECT_EQ(CString(s).TrimLeft(), L"x y \n");
  EXPECT_EQ(CString(s).TrimRight(), L" \t x y");
  EXPECT_EQ(s.Trim(), L"x y");
  EXPECT_EQ(CString(L"--x--").Trim(L'-'), L"x");
  EXPECT_EQ(CString(L"-+x+-").Trim(L"+-"), L"x");
}

TEST(CString, Compares) {
  EXPECT_EQ(CString(L"abc").Compare(L"abd"), -1);
  EXPECT_EQ(CString(L"abc").Compare(L"abc"), 0);
  EXPECT_EQ(CString(L"ABC").CompareNoCase(L"abc"), 0);
  EXPECT_EQ(CString(L"ab").CompareNoCase(L"ABC"), -1);
  EXPECT_TRUE(CString(L"a") < CString(L"b"));
  EXPECT_TRUE(CString(L"a") != L"b");
  EXPECT_EQ(CString(L"a") + L"b" + CString(L"c") + L'd', L"abcd");
  EXPECT_EQ(L'x' + CString(L"y"), L"xy");
}

TEST(CString, Tokenizes) {
  const CString s = L",a,,b;c";
  int at = 0;
  std::vector<std::wstring> tokens;
  for (CString token = s.Tokenize(L",;", at); at != -1; token = s.Tokenize(L",;", at))
    tokens.emplace_back(token.GetString());
  EXPECT_EQ(tokens, (std::vector<std::wstring>{L"a", L"b", L"c"}));
}

TEST(CString, FormatsLikeTheRuntime) {
  CString s;
  s.Format(L"Fail, Error code:0x%X!!", 0xD67u);
  EXPECT_EQ(s, L"Fail, Error code:0xD67!!");
  s.AppendFormat(L" %ls/%hs/%d", L"wide", "narrow", -3);
  EXPECT_EQ(s, L"Fail, Error code:0xD67!! wide/narrow/-3");
  CString longer;
  longer.Format(L"%ls", std::wstring(5000, L'z').c_str());
  EXPECT_EQ(longer.GetLength(), 5000);
  CStringA a;
  a.Format("%s=%d", "n", 7);
  EXPECT_EQ(a, "n=7");
}

TEST(CString, BufferAccess) {
  CString s = L"ab";
  wchar_t* buffer = s.GetBuffer(10);
  wcscpy(buffer, L"filled");
  s.ReleaseBuffer();
  EXPECT_EQ(s, L"filled");
  buffer = s.GetBufferSetLength(3);
  buffer[2] = L'!';
  s.ReleaseBuffer(3);
  EXPECT_EQ(s, L"fi!");
  s.Empty();
  EXPECT_TRUE(s.IsEmpty());
}

TEST(WinApp, KnowsItsModule) {
  EXPECT_EQ(AfxGetApp(), nullptr);
  {
    CWinApp app(L"Test");
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(app.m_hInstance, GetModuleHandleW(nullptr));
    EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleW(nullptr));
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace
