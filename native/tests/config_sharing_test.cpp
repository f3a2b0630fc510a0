// config.json where one process's open keeps another's back, as on Windows:
// two processes saving in place at once, two Inits at once where no
// temporary can be made, an in-place save beside another writer. The Linux
// layer shares no opens between processes, so these run under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "config_file.h"
#include "config_processes_fixture.h"

namespace {

using test::ConfigProcesses;

// Another open that writes config.json (another process's in-place save)
// keeps this process's in-place write back for a moment: the save waits for
// it, as for a held rename, and is not lost.
TEST_F(ConfigProcesses, InPlaceSaveWaitsForAnotherWriterThatLetsGo) {
  test::WriteBytes(config_, R"({"old":1})");
  ASSERT_TRUE(CreateDirectoryW(test::SaveTemporaryOf(config_).c_str(), nullptr));  // no temporary: in place
  HANDLE other =
      CreateFileW(config_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  std::thread letGo([other] {
    Sleep(30);
    CloseHandle(other);
  });
  EXPECT_TRUE(WriteConfigFile(config_, nlohmann::json{{"new", 1}}));
  letGo.join();
  EXPECT_EQ(test::ReadBytes(config_), R"({"new":1})");
}

// Two processes whose saves both go in place, started at one moment: each
// one's open waits while the other writes, so no choice fails, and the file
// ends whole with the last choice of one of them.
TEST_F(ConfigProcesses, TwoInPlaceSavesAtOnceAllSucceed) {
  constexpr int kChoices = 150;
  test::WriteBytes(config_, "{}");
  auto started = StartAtOnce({{L"in-place", L"choose", L"1", std::to_wstring(kChoices)},
                              {L"in-place", L"choose", L"2", std::to_wstring(kChoices)}});
  EXPECT_EQ(started[0]->Wait(), 0u) << "choices not saved";
  EXPECT_EQ(started[1]->Wait(), 0u) << "choices not saved";
  const nlohmann::json settings = Settings();
  ASSERT_TRUE(settings.is_object() && settings.contains("monitors")) << test::ReadBytes(config_);
  const nlohmann::json last = {{"use_icc_profile", 1000000 + kChoices - 1}};
  EXPECT_TRUE(settings["monitors"].value("M1", nlohmann::json()) == last ||
              settings["monitors"].value("M2", nlohmann::json()) == last)
      << settings.dump();
}

// Two Inits at once with no config.json, where neither can make a temporary:
// each makes the file directly, unshared until its "{}" is written, and the
// one that finds it made reads it once the other lets go: both answer true.
TEST_F(ConfigProcesses, TwoInitsAtOnceWithNoTemporaryBothReadTheFile) {
  for (int pair = 0; pair < 10; ++pair) {
    std::filesystem::remove(platform::HostPath(config_));
    auto started = StartAtOnce({{L"in-place", L"init", L"1"}, {L"in-place", L"init", L"1"}});
    EXPECT_EQ(started[0]->Wait(), 0u) << "pair " << pair;
    EXPECT_EQ(started[1]->Wait(), 0u) << "pair " << pair;
    EXPECT_EQ(test::ReadBytes(config_), "{}") << "pair " << pair;
  }
}

}  // namespace
