// DisplayKit installed in a folder whose name is outside ASCII: "€" is 0x80
// in code page 1252, "配置 测试" cannot be spelled in it at all. config.json is
// still made, written and read beside DisplayKit.
#include <gtest/gtest.h>

#include <filesystem>

#include "config_folder_fixture.h"
#include "displaykit_module.h"

namespace {

class ConfigFolder : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(ConfigFolder, ConfigIsCreatedWrittenAndReadBesideDisplayKit) {
  test::TestFolder scratch;
  const std::wstring folder = scratch / GetParam();
  std::filesystem::create_directory(platform::HostPath(folder));
  std::filesystem::copy_file(platform::HostPath(test::ProgramFolder() + L"\\DisplayKit.dll"),
                             platform::HostPath(folder + L"\\DisplayKit.dll"));
  test::InDirectory here(folder);  // easylogging++ opens its default log file there
  const std::wstring config = folder + L"\\config.json";
  {
    test::DisplayKit displayKit(folder + L"\\DisplayKit.dll");
    ASSERT_TRUE(displayKit.Loaded());
    EXPECT_TRUE(displayKit.Init());
    EXPECT_EQ(test::ReadBytes(config), "{}");
    displayKit.SetWinConfig(L"app", L"text");
  }
  EXPECT_EQ(test::ReadBytes(config), R"({"WinConfig":{"app":"text"}})");
  test::DisplayKit displayKit(folder + L"\\DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  EXPECT_TRUE(displayKit.Init());
  EXPECT_EQ(displayKit.GetWinConfig(L"app"), "text");
}

INSTANTIATE_TEST_SUITE_P(DisplayKit, ConfigFolder, ::testing::Values(L"f\u20AC", L"\u914D\u7F6E \u6D4B\u8BD5"),
                         [](const auto& info) { return info.index == 0 ? "InCodePage1252" : "OutsideCodePage1252"; });

}  // namespace
