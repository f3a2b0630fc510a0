// The shell link object: a link saved with a target reads back with it.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <fstream>

#include "test_paths.h"

namespace {

// Each test gets COM in a single-threaded apartment on its own thread, undone in TearDown, and a
// scratch folder for its files.
class ShellLink : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override { CoUninitialize(); }

  // Holds one shell link object through two interfaces; a pointer stays null when its request
  // fails, tests check file before use, and the destructor releases only what was obtained.
  struct Link {
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    Link() {
      EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)),
                S_OK);
      if (link) EXPECT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    }
    ~Link() {
      if (file) file->Release();
      if (link) link->Release();
    }
  };

  test::TestFolder folder_;
};

TEST_F(ShellLink, SavedTargetIsReadBack) {
  const std::wstring target = test::ProgramFolder() + L"\\win32_api_tests.exe";
  // The non-ASCII name checks that Save and Load take wide paths.
  const std::wstring path = folder_ / L"Tests \u6D4B\u8BD5.lnk";
  {
    Link saved;
    ASSERT_TRUE(saved.file);
    ASSERT_EQ(saved.link->SetPath(target.c_str()), S_OK);
    ASSERT_EQ(saved.file->Save(path.c_str(), TRUE), S_OK);
  }
  Link loaded;
  ASSERT_TRUE(loaded.file);
  ASSERT_EQ(loaded.file->Load(path.c_str(), STGM_READ), S_OK);
  wchar_t read[MAX_PATH] = {};
  EXPECT_EQ(loaded.link->GetPath(read, MAX_PATH, nullptr, 0), S_OK);
  // Windows may spell the folders as the file system does.
  const std::wstring got(read);
  // Both strings must be of equal length and match character by character regardless of case.
  EXPECT_TRUE(std::equal(got.begin(), got.end(), target.begin(), target.end(),
                         [](wchar_t a, wchar_t b) { return std::towupper(a) == std::towupper(b); }))
      << test::Ansi(got);
}

TEST_F(ShellLink, AFileThatIsNoLinkDoesNotLoad) {
  const std::wstring path = folder_ / L"broken.lnk";
  std::ofstream(platform::HostPath(path), std::ios::binary) << "not a shell link, just some text";
  Link loaded;
  ASSERT_TRUE(loaded.file);
  // Text that is no link and a file that does not exist both fail to load.
  EXPECT_TRUE(FAILED(loaded.file->Load(path.c_str(), STGM_READ)));
  EXPECT_TRUE(FAILED(loaded.file->Load((folder_ / L"missing.lnk").c_str(), STGM_READ)));
}

// Without CoInitializeEx on this thread, creation fails with CO_E_NOTINITIALIZED and the out
// pointer is null.
TEST(ShellLinkWithoutCom, CannotBeCreated) {
  IShellLinkW* link = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                             reinterpret_cast<void**>(&link)),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(link, nullptr);
}

}  // namespace
