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

TEST(ProfileEdits, BareFileNameIsInTheCurrentDirectory) {
  test::TestFolder folder;
  test::InDirectory here(folder.Path());
  ASSERT_TRUE(WritePrivateProfileStringW(L"S", L"k", L"v", L"bare.ini"));
  EXPECT_EQ(Text(folder / L"bare.ini"), "[S]\r\nk=v\r\n");
}

}  // namespace
