// DisplayKit installed in a folder whose name is outside ASCII ("€" is 0x80
// in code page 1252): the path of config.json it keeps is narrow, in the
// ANSI code page, and must still name the file beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "displaykit_module.h"
#include "test_paths.h"

namespace {

TEST(ConfigFolder, ConfigIsCreatedAndReadBesideDisplayKitUnderANonAsciiName) {
  test::TestFolder scratch;
  const std::wstring folder = scratch / L"f\u20AC";
  std::filesystem::create_directory(platform::HostPath(folder));
  std::filesystem::copy_file(platform::HostPath(test::ProgramFolder() + L"\\DisplayKit.dll"),
                             platform::HostPath(folder + L"\\DisplayKit.dll"));
  test::InDirectory here(folder);  // easylogging++ opens its default log file there
  {
    test::DisplayKit displayKit(folder + L"\\DisplayKit.dll");
    ASSERT_TRUE(displayKit.Loaded());
    EXPECT_TRUE(displayKit.Init());
  }
  std::stringstream config;
  config << std::ifstream(platform::HostPath(folder + L"\\config.json"), std::ios::binary).rdbuf();
  EXPECT_EQ(config.str(), "{}");
}

}  // namespace
