/*
 * Checks the path helpers against real files in a Scratch folder: which strings count as absolute,
 * how a relative name is joined to a base and normalised, file-existence and extension lookups,
 * the length limit on the default setting file, and the module folder. Folder() is used as a base
 * that already ends in a backslash, so base + "a.bin" forms a full path.
 */
#include "paths.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "test_support.h"

namespace ispfront {
namespace {

using ispfront_test::Scratch;

TEST(Paths, AbsoluteByTheFrontEndsRule) {
  // Drive letter, colon and backslash counts as absolute, and so do a doubled forward slash after
  // the colon and a leading '/'; a single '/' after the colon, a UNC path, a two-letter drive, a
  // bare name and an empty string do not.
  EXPECT_TRUE(IsAbsolutePath("C:\\fw\\a.bin"));
  EXPECT_TRUE(IsAbsolutePath("z:\\"));
  EXPECT_TRUE(IsAbsolutePath("C://fw/a.bin"));
  EXPECT_TRUE(IsAbsolutePath("/fw/a.bin"));
  EXPECT_FALSE(IsAbsolutePath("C:/fw/a.bin"));
  EXPECT_FALSE(IsAbsolutePath("\\\\server\\share\\a.bin"));
  EXPECT_FALSE(IsAbsolutePath("ab:\\c"));
  EXPECT_FALSE(IsAbsolutePath("a.bin"));
  EXPECT_FALSE(IsAbsolutePath(""));
}

TEST(Paths, JoinNormalisesRelativeNamesAndKeepsAbsoluteOnes) {
  Scratch folder;
  const std::string base = folder.Folder();
  EXPECT_EQ(JoinPath(base, "a.bin"), base + "a.bin");
  EXPECT_EQ(JoinPath(base, "sub\\..\\.\\a.bin"), base + "a.bin");
  // Cuts the base back to the backslash before its trailing one, keeping that backslash: "C:\t\s\"
  // becomes "C:\t\".
  const std::string parent = base.substr(0, base.rfind('\\', base.size() - 2) + 1);
  EXPECT_EQ(JoinPath(base, "..\\x.bin"), parent + "x.bin");
  // An absolute name is returned unchanged, its ".." left unresolved.
  EXPECT_EQ(JoinPath(base, "C:\\a\\..\\b.bin"), "C:\\a\\..\\b.bin");
}

TEST(Paths, FileExistsForFilesOnly) {
  Scratch folder;
  folder.Write(L"a.bin", "x");
  folder.MakeFolder(L"d.bin");
  EXPECT_TRUE(FileExists(folder.Folder() + "a.bin"));
  // The upper-case spelling is found too, so the lookup does not depend on letter case here.
  EXPECT_TRUE(FileExists(folder.Folder() + "A.BIN"));
  // A folder whose name matches is not reported as a file.
  EXPECT_FALSE(FileExists(folder.Folder() + "d.bin"));
  EXPECT_FALSE(FileExists(folder.Folder() + "none.bin"));
}

TEST(Paths, FindFilesListsMatchingEntriesFoldersIncluded) {
  Scratch folder;
  folder.Write(L"a.bin", "x");
  folder.Write(L"B.BIN", "x");
  folder.Write(L"c.txt", "x");
  folder.MakeFolder(L"d.bin");
  std::vector<std::string> names;
  FindFiles(folder.Folder(), names, ".bin");
  std::sort(names.begin(), names.end());
  // Matching by suffix ignores case and includes folders; the list is sorted first so the check
  // does not depend on listing order, and a missing folder just yields nothing.
  EXPECT_EQ(names, (std::vector<std::string>{"B.BIN", "a.bin", "d.bin"}));
  names.clear();
  FindFiles(folder.Folder() + "none\\", names, ".bin");
  EXPECT_TRUE(names.empty());
}

TEST(Paths, DefaultSettingFileIsEmptyWhenItWouldNotFit) {
  EXPECT_EQ(GetDefaultSettingFilePath(CVxQeString(L"C:\\isp\\")), L"C:\\isp\\IspSetting.ini");
  const std::wstring deep = L"C:\\" + std::wstring(242, L'd') + L"\\";  // 246 + 14 = 260 characters
  EXPECT_EQ(GetDefaultSettingFilePath(CVxQeString(deep)), L"");
  // Dropping one character gives 259, which fits, so a joined path of 260 characters or more
  // yields an empty result.
  EXPECT_EQ(GetDefaultSettingFilePath(CVxQeString(deep.substr(1))), deep.substr(1) + L"IspSetting.ini");
}

TEST(Paths, ModuleFolderKeepsItsBackslash) {
  // The module folder ends in a backslash and matches the program's own folder.
  const std::wstring folder = ModuleFolder(nullptr).Wide();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), L'\\');
  EXPECT_EQ(folder, test::ProgramFolder() + L"\\");
}

}  // namespace
}  // namespace ispfront
