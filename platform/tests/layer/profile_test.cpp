// Our layer edits an ini file in place, as Windows does: a write changes
// only the lines it must (Wine rewrites the whole file in its own layout).
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../test_paths.h"

namespace {

std::string Text(const std::wstring& file) {
  std::ifstream in(platform::HostPath(file), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ProfileEdits, TouchOnlyTheirLines) {
  test::TestFolder folder;
  const std::wstring ini = folder / L"edit.ini";
  std::ofstream(platform::HostPath(ini), std::ios::binary) << "; note\r\n[A]\r\nk = 1\r\n\r\n[B]\nx=y\n";
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"n", L"2", ini.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"b", L"X", L"  new", ini.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"C", L"z", L"3", ini.c_str()));
  EXPECT_EQ(Text(ini), "; note\r\n[A]\r\nk = 1\r\nn=2\r\n\r\n[B]\nx=new\n[C]\r\nz=3\r\n");
}

TEST(ProfileEdits, ByteOrderMarkIsKeptAndValuesAreUtf8) {
  test::TestFolder folder;
  const std::wstring ini = folder / L"marked.ini";
  std::ofstream(platform::HostPath(ini), std::ios::binary) << "\xEF\xBB\xBF[S]\r\nname=caf\xC3\xA9\r\n";
  wchar_t buf[16];
  EXPECT_EQ(GetPrivateProfileStringW(L"S", L"name", L"", buf, 16, ini.c_str()), 4u);
  EXPECT_STREQ(buf, L"caf\u00E9");
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"other", L"\u4E2D", ini.c_str()));
  EXPECT_EQ(Text(ini), "\xEF\xBB\xBF[S]\r\nname=caf\xC3\xA9\r\nother=\xE4\xB8\xAD\r\n");
}

std::wstring Value(const wchar_t* section, const wchar_t* key, const std::wstring& ini) {
  wchar_t buf[32];
  const DWORD n = GetPrivateProfileStringW(section, key, L"(none)", buf, 32, ini.c_str());
  return std::wstring(buf, n);
}

// Reads and writes of one file in a row work on what the file holds at each
// call, whoever changed it in between: the layer's own edits, a rewrite of
// the same size straight after, a shorter file, another file moved in.
TEST(ProfileEdits, EachCallSeesTheFileAsItIsThen) {
  test::TestFolder folder;
  const std::wstring ini = folder / L"shared.ini";
  const std::string mark = "\xEF\xBB\xBF", head = "; caf\xE9 \xFE\r\n[A]\r\nk=1\r\n";
  std::ofstream(platform::HostPath(ini), std::ios::binary) << mark << head << "[B]\r\nx=long value\r\n";

  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"n", L"2", ini.c_str()));
  EXPECT_EQ(Text(ini), mark + head + "n=2\r\n[B]\r\nx=long value\r\n");
  EXPECT_EQ(Value(L"B", L"x", ini), L"long value");
  std::ofstream(platform::HostPath(ini), std::ios::binary) << mark << head << "n=2\r\n[B]\r\nx=LONG VALUE\r\n";
  EXPECT_EQ(Value(L"B", L"x", ini), L"LONG VALUE");

  ASSERT_TRUE(WritePrivateProfileStringW(L"B", L"x", nullptr, ini.c_str()));
  EXPECT_EQ(Text(ini), mark + head + "n=2\r\n[B]\r\n");
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"k", L"22", ini.c_str()));
  EXPECT_EQ(Text(ini), mark + "; caf\xE9 \xFE\r\n[A]\r\nk=22\r\nn=2\r\n[B]\r\n");
  EXPECT_EQ(Value(L"A", L"K", ini), L"22");

  const std::wstring other = folder / L"other.ini";
  std::ofstream(platform::HostPath(other), std::ios::binary) << "[A]\nk=9\n";
  ASSERT_TRUE(MoveFileExW(other.c_str(), ini.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Value(L"A", L"k", ini), L"9");
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"k", L"1", ini.c_str()));
  EXPECT_EQ(Text(ini), "[A]\nk=1\n");
}

TEST(ProfileEdits, BareFileNameIsInTheCurrentDirectory) {
  test::TestFolder folder;
  test::InDirectory here(folder.Path());
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"v", L"bare.ini"));
  EXPECT_EQ(Text(folder / L"bare.ini"), "[S]\r\nk=v\r\n");
}

}  // namespace
