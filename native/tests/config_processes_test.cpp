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

#include "config_folder_fixture.h"
#include "displaykit_module.h"
#include "platform/testing/child_process.h"

namespace {

using platform::testing::RunningProgram;

class ConfigProcesses : public test::DisplayKitFolder {
 protected:
  RunningProgram Start(std::vector<std::wstring> arguments) const {
    return RunningProgram(test::ProgramFolder() + L"\\displaykit_config_worker.exe", arguments, folder_.Path());
  }
  // What lies beside config.json but DisplayKit, its log and `ignored`.
  std::set<std::string> Beside(const std::set<std::string>& ignored = {}) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(platform::HostPath(folder_.Path()))) {
      const std::string name = entry.path().filename().string();
      if (name != "config.json" && name != "DisplayKit.dll" && name != "myeasylog.log" && !ignored.contains(name))
        names.insert(name);
    }
    return names;
  }
  nlohmann::json Settings() const { return nlohmann::json::parse(test::ReadBytes(config_), nullptr, false); }
  bool HoldsSettingOf(const std::string& app) const {
    const nlohmann::json settings = Settings();
    return settings.is_object() && settings.contains("WinConfig") && settings["WinConfig"].is_object() &&
           settings["WinConfig"].contains(app);
  }
};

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
