// config.json through QlmMonitorInit, with DisplayKit copied into a folder of
// the test's own, so that the file beside it is the test's alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "config_folder_fixture.h"
#include "displaykit_module.h"

namespace {

using test::ReadBytes;
using test::WriteBytes;

// What a user's tool might leave: "deep" nested 8,000 levels (16 KB).
const std::string kNestedTooDeep = "{\"deep\":" + std::string(8000, '[') + std::string(8000, ']') + "}";

// Runs `work` on a thread with the stack a Java VM gives its threads, 1 MB.
template <typename Work>
void OnJavaThreadStack(Work work) {
  const auto routine = [](LPVOID parameter) -> DWORD {
    (*static_cast<Work*>(parameter))();
    return 0;
  };
  HANDLE thread = CreateThread(nullptr, 1 << 20, routine, &work, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  CloseHandle(thread);
}

// The log texts, as DisplayKit writes them in code page 936.
constexpr char kOpened[] = "\xB4\xF2\xBF\xAA\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xB3\xC9\xB9\xA6\xA3\xBA";
constexpr char kNotOpened[] = "\xB4\xF2\xBF\xAA\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC\xA3\xBA";
constexpr char kNotParsed[] = "\xBD\xE2\xCE\xF6\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC\xA3\xBA";

class ConfigFile : public test::DisplayKitFolder {
 protected:
  bool Init() {
    test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
    EXPECT_TRUE(displayKit.Loaded());
    return displayKit.Loaded() && displayKit.Init();
  }
  // What DisplayKit logged while it was loaded.
  std::string Log() const { return ReadBytes(folder_ / L"myeasylog.log"); }
  std::string ConfigPathInLog() const {
    std::string path;
    for (wchar_t c : config_) path += static_cast<char>(c);  // the scratch path is ASCII
    return path;
  }
};

TEST_F(ConfigFile, IsCreatedAsAnEmptyObjectWhenMissing) {
  EXPECT_TRUE(Init());
  EXPECT_EQ(ReadBytes(config_), "{}");
  EXPECT_NE(Log().find(std::string(kOpened) + ConfigPathInLog()), std::string::npos);
}

TEST_F(ConfigFile, ThatIsAFolderCannotBeOpened) {
  std::filesystem::create_directory(platform::HostPath(config_));
  EXPECT_FALSE(Init());
  EXPECT_TRUE(std::filesystem::is_directory(platform::HostPath(config_)));
  EXPECT_NE(Log().find(std::string(kNotOpened) + ConfigPathInLog()), std::string::npos);
}

TEST_F(ConfigFile, IsReadAgainByEveryInitAndNeverRewrittenByIt) {
  const std::string content = R"({"WinConfig":{"notepad":"x"},"other":[1,2],"monitors":{}})";
  WriteBytes(config_, content);
  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  EXPECT_TRUE(displayKit.Init());
  EXPECT_TRUE(displayKit.Init());
  EXPECT_EQ(ReadBytes(config_), content);
}

struct Unusable {
  const char* name;
  std::string content;
};

void PrintTo(const Unusable& u, std::ostream* os) { *os << u.name; }

class UnusableConfigFile : public ConfigFile, public ::testing::WithParamInterface<Unusable> {};

// A file that holds no JSON object is logged and copied beside it, and it
// does not keep DisplayKit from starting, this time or the next.
TEST_P(UnusableConfigFile, IsKeptAsABackupAndDoesNotFailInit) {
  WriteBytes(config_, GetParam().content);
  EXPECT_TRUE(Init());
  EXPECT_TRUE(Init());
  EXPECT_EQ(ReadBytes(config_), GetParam().content);
  EXPECT_EQ(ReadBytes(config_ + L".bak"), GetParam().content);
  EXPECT_NE(Log().find(std::string(kNotParsed) + ConfigPathInLog()), std::string::npos);
}

// Window settings are stored under the program's name in "WinConfig", the
// whole document rewritten compact with the members sorted.
TEST_F(ConfigFile, KeepsWindowSettingsBesideTheOtherMembers) {
  WriteBytes(config_, R"({"zeta":[1],"monitors":{}})");
  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  ASSERT_TRUE(displayKit.Init());
  EXPECT_EQ(displayKit.GetWinConfig(L"\u8BB0\u4E8B\u672C"), "");
  displayKit.SetWinConfig(L"\u8BB0\u4E8B\u672C", L"{\"monitor\":\"\u5DE6\"}");
  displayKit.SetWinConfig(L"Code.exe", L"right");
  EXPECT_EQ(ReadBytes(config_),
            "{\"WinConfig\":{\"Code.exe\":\"right\",\"\xE8\xAE\xB0\xE4\xBA\x8B\xE6\x9C\xAC\":\"{\\\"monitor\\\":"
            "\\\"\xE5\xB7\xA6\\\"}\"},\"monitors\":{},\"zeta\":[1]}");
  EXPECT_EQ(displayKit.GetWinConfig(L"\u8BB0\u4E8B\u672C"), "{\"monitor\":\"\xE5\xB7\xA6\"}");
  EXPECT_FALSE(std::filesystem::exists(platform::HostPath(config_ + L".tmp")));
}

TEST_F(ConfigFile, WindowSettingBeforeInitLivesInMemoryOnly) {
  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  displayKit.SetWinConfig(L"app", L"text");
  EXPECT_EQ(displayKit.GetWinConfig(L"app"), "text");
  EXPECT_FALSE(std::filesystem::exists(platform::HostPath(config_)));
}

// What the user wrote stays in the backup when the first write replaces the
// unreadable file.
TEST_F(ConfigFile, UnreadableFileIsReplacedByTheFirstWriteAndKeptAsBackup) {
  WriteBytes(config_, "{\"WinConfig\":{\"app\":\"half");
  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  ASSERT_TRUE(displayKit.Init());
  displayKit.SetWinConfig(L"app", L"new");
  EXPECT_EQ(ReadBytes(config_), R"({"WinConfig":{"app":"new"}})");
  EXPECT_EQ(ReadBytes(config_ + L".bak"), "{\"WinConfig\":{\"app\":\"half");
}

// Every rewrite of a document walks it level by level: one nested that deep
// would overflow the stack of the Java thread that stores the next setting.
TEST_F(ConfigFile, NestedTooDeepGivesWayToTheSettingsStoredOnAJavaThread) {
  WriteBytes(config_, kNestedTooDeep);
  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  ASSERT_TRUE(displayKit.Init());
  const auto setUseIccProfile =
      reinterpret_cast<decltype(&QlmMonitorSetUseICCProfile)>(displayKit.Export("QlmMonitorSetUseICCProfile"));
  ASSERT_NE(setUseIccProfile, nullptr);
  OnJavaThreadStack([&] {
    displayKit.SetWinConfig(L"app", L"text");
    EXPECT_TRUE(setUseIccProfile(L"MONITOR\\X", 1));
  });
  EXPECT_EQ(ReadBytes(config_), R"({"WinConfig":{"app":"text"},"monitors":{"MONITOR\\X":{"use_icc_profile":1}}})");
  EXPECT_EQ(ReadBytes(config_ + L".bak"), kNestedTooDeep);
}

TEST_F(ConfigFile, WinConfigThatIsNoObjectIsLeftAsItIs) {
  WriteBytes(config_, R"({"WinConfig":5})");
  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  ASSERT_TRUE(displayKit.Init());
  displayKit.SetWinConfig(L"app", L"text");
  EXPECT_EQ(displayKit.GetWinConfig(L"app"), "");
  EXPECT_EQ(ReadBytes(config_), R"({"WinConfig":5})");
}

INSTANTIATE_TEST_SUITE_P(DisplayKit, UnusableConfigFile,
                         ::testing::Values(Unusable{"Empty", ""}, Unusable{"Truncated", R"({"WinConfig":{)"},
                                           Unusable{"WithComment", "{/* settings */}"},
                                           Unusable{"NotUtf8", "{\"WinConfig\":{\"caf\xE9\":\"x\"}}"},
                                           Unusable{"Array", "[1,2]"}, Unusable{"Number", "5"},
                                           Unusable{"NestedTooDeep", kNestedTooDeep}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
