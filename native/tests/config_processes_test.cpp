// config.json shared by several processes that load DisplayKit from one
// folder, in both builds: writers, Init and a reader at once, and writers
// killed in the middle of their saves. Under Wine the opens of one process
// hold back another's rename, as on Windows; the Linux layer shares no opens
// between processes, so there the renames are never held.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config_processes_fixture.h"
#include "displaykit_module.h"

namespace {

using platform::testing::RunningProgram;
using test::ConfigProcesses;

// Two store window settings while a third calls Init and a fourth reads:
// every Init answers true, no read finds the file missing or cut, and the
// file ends with the last setting of one writer.
TEST_F(ConfigProcesses, WritersBesideInitAndAReaderLeaveTheFileAlwaysWhole) {
  constexpr int kSaves = 150;
  test::WriteBytes(config_, "{}");
  const std::wstring stop = folder_ / L"stop";
  RunningProgram reader = Start({L"read", stop});
  RunningProgram one = Start({L"write", L"1", std::to_wstring(kSaves)});
  RunningProgram two = Start({L"write", L"2", std::to_wstring(kSaves)});
  RunningProgram init = Start({L"init", L"300"});
  EXPECT_EQ(one.Wait(), 0u);
  EXPECT_EQ(two.Wait(), 0u);
  EXPECT_EQ(init.Wait(), 0u) << "Init calls that failed";
  test::WriteBytes(stop, "");
  EXPECT_EQ(reader.Wait(), 0u) << "reads that found no whole file";

  ASSERT_TRUE(Settings().is_object());
  const nlohmann::json settings = Settings()["WinConfig"];
  const std::string last = "v" + std::to_string(kSaves - 1);  // odd: no dots
  EXPECT_TRUE(settings.value("w1", "") == last || settings.value("w2", "") == last) << settings.dump();
  EXPECT_EQ(Beside({"stop"}), std::set<std::string>{});
}

// A config.json longer than a read's piece (4,096 bytes), written in place
// again and again by one process (a folder holds its temporary's name) while
// others call Init: a read that falls between two writes, part old and part
// new, is made again, so every Init reads the settings, and none takes the
// file for damaged (which would leave a backup beside it). The setting looked
// for comes before the writer's own, so no mix of two whole texts can lose it.
TEST_F(ConfigProcesses, InitBesideAnInPlaceWriterReadsTheSettings) {
  nlohmann::json settings = {{"a-kept", "yes"}};
  for (int setting = 0; setting < 4000; ++setting)
    settings["z" + std::to_string(setting)] = "setting " + std::to_string(setting);
  test::WriteBytes(config_, nlohmann::json{{"WinConfig", settings}}.dump());
  WaitInRealTime();
  auto started = StartAtOnce({{L"in-place", L"write", L"1", L"0"},
                              {L"init", L"100", L"a-kept"},
                              {L"init", L"100", L"a-kept"}});
  EXPECT_EQ(started[1]->Wait(), 0u) << "Init calls that read no setting";
  EXPECT_EQ(started[2]->Wait(), 0u) << "Init calls that read no setting";
  started[0]->Kill();
  EXPECT_TRUE(HoldsSettingOf("a-kept"));
  EXPECT_FALSE(std::filesystem::exists(platform::HostPath(config_ + L".bak")));
}

// A writer killed at any moment of its saves leaves config.json whole (the
// old text or the new), and the next Init answers true; what it leaves
// beside is at most its one temporary. Also where the folder takes no new
// file, so that every save is written in place (on Linux: Wine run by root
// makes the temporaries all the same).
class WriterKilled : public ConfigProcesses, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    std::filesystem::permissions(platform::HostPath(folder_.Path()), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    ConfigProcesses::TearDown();
  }
};

TEST_P(WriterKilled, LeavesTheFileWhole) {
  constexpr int kKills = 12;
  test::WriteBytes(config_, "{}");
  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  ASSERT_TRUE(displayKit.Init());  // its log made before the folder is closed
  if (GetParam()) {
    namespace fs = std::filesystem;
    fs::permissions(platform::HostPath(config_), fs::perms::all, fs::perm_options::replace);
    fs::permissions(platform::HostPath(folder_.Path()), fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
  }
  for (int kill = 0; kill < kKills; ++kill) {
    RunningProgram writer = Start({L"write", std::to_wstring(kill), L"0"});
    // Once its saves have begun, at a moment that differs from kill to kill.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!HoldsSettingOf("w" + std::to_string(kill)) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::microseconds(700 * kill));
    writer.Kill();
    const nlohmann::json settings = Settings();
    ASSERT_TRUE(settings.is_object()) << "after kill " << kill << ": " << test::ReadBytes(config_);
    EXPECT_TRUE(HoldsSettingOf("w" + std::to_string(kill))) << kill;
    EXPECT_TRUE(displayKit.Init()) << kill;
  }
  const std::set<std::string> left = Beside();
  EXPECT_LE(left.size(), static_cast<std::size_t>(kKills));
  for (const std::string& name : left) EXPECT_TRUE(std::regex_match(name, std::regex(R"(config\.json\.\d+\.tmp)"))) << name;
}

INSTANTIATE_TEST_SUITE_P(DisplayKit, WriterKilled, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WritingInPlace" : "ThroughTemporaries"; });

}  // namespace
