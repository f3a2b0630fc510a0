// The display-settings and EDID-list exports as callers reach them: loaded
// by name in this process, and from a second process whose changes this one
// sees afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "displaykit_module.h"
#include "edid_fixture.h"
#include "sim/displays.h"
#include "sim/world.h"

namespace {

namespace fs = std::filesystem;

// Each backslash is doubled in the raw string, so once the JSON is parsed the id reads
// MONITOR\AAA0001\{...}\0001, matching the wide ids the tests pass.
constexpr char kFirst[] = R"(MONITOR\\AAA0001\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001)";
constexpr char kSecond[] = R"(MONITOR\\BBB0002\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002)";

// The settings_file member is written only for a non-empty path, and it ends with ", " so that
// "adapters" follows it. The first monitor has a panel brightness of 57 and no EDID. The second
// has two modes, an EDID and HDR support.
std::string Machine(const std::string& settingsFile, const std::string& secondEdid) {
  return R"({"displays": {)" + (settingsFile.empty() ? "" : R"("settings_file": ")" + settingsFile + "\", ") +
         R"("adapters": [{"description": "NVIDIA RTX", "outputs": [
    {"monitors": [{"device_id": ")" + kFirst + R"(", "friendly_name": "Desk left", "panel_brightness": 57}]},
    {"modes": [{"width": 1920, "height": 1080}, {"width": 1280, "height": 720}],
     "monitors": [{"device_id": ")" + kSecond + R"(", "edid": ")" + secondEdid + R"(",
                   "hdr": {"supported": true}}]}]}]}})";
}

// The text is copied before it goes back to the module's FreeString. A null answer comes back as
// "<null>", so the tests can tell it from an empty string.
std::string TakeText(const test::DisplayKit& displayKit, char* text) {
  std::string copy = text ? text : "<null>";
  displayKit.FreeString(text);
  return copy;
}

class DisplayExports : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id, so runs in separate processes do not share a
    // settings file.
    folder_ = fs::temp_directory_path() / ("display-exports-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder_);
    machine_ = (folder_ / "machine.json").string();
    // The settings file's path goes into the description, so every process that loads machine_
    // reads and writes the same file.
    std::ofstream(machine_) << Machine((folder_ / "settings.json").string(),
                                       test::HexText(test::EdidBlock("QLM 27 Pro", "SN0042")));
    // LoadFile is used rather than LoadText so that this process and the second ones all load one
    // description.
    ASSERT_EQ(sim::World::Get().LoadFile(machine_), "");
  }
  // Removing the folder drops the settings file, so the next test starts again from the
  // description.
  void TearDown() override { fs::remove_all(folder_); }

  // What the program prints, run as a process of its own on this machine.
  std::string RunSecondProcess(const std::string& arguments) const {
    // The machine file reaches the program through SIMPC_MACHINE in the shell command, and both
    // paths are single-quoted. If popen fails, the pipe stays null and the answer is empty.
    const std::string command = "SIMPC_MACHINE='" + machine_ + "' '" TEST_CALL_PROGRAM "' " + arguments;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 256> chunk;
    while (pipe && std::fgets(chunk.data(), chunk.size(), pipe.get())) out += chunk.data();
    return out;
  }

  fs::path folder_;
  std::string machine_;
};

TEST_F(DisplayExports, AnswerAsTheOperationsDo) {
  test::DisplayKit displayKit;
  ASSERT_TRUE(displayKit.Loaded());
  // Bind takes the export's own declared type. A name that is not found leaves a value that fails
  // the check below.
  const auto getResolutions = displayKit.Bind<decltype(&QlmMonitorGetDisplayResolutions)>("QlmMonitorGetDisplayResolutions");
  const auto setResolution = displayKit.Bind<decltype(&QlmMonitorSetDisplayResolution)>("QlmMonitorSetDisplayResolution");
  const auto rotate = displayKit.Bind<decltype(&QlmMonitorScreenRotation)>("QlmMonitorScreenRotation");
  const auto makeMain = displayKit.Bind<decltype(&QlmMonitorSetMainMonitor)>("QlmMonitorSetMainMonitor");
  const auto enableHdr = displayKit.Bind<decltype(&QlmMonitorEnableHDR)>("QlmMonitorEnableHDR");
  ASSERT_TRUE(getResolutions && setResolution && rotate && makeMain && enableHdr);

  const std::wstring second = L"MONITOR\\BBB0002\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002";
  // The second monitor lists 1920 by 1080 first, but the answer comes in text order: "1280*720"
  // sorts before "1920*1080".
  EXPECT_EQ(TakeText(displayKit, getResolutions(second.c_str())), "1280*720,1920*1080");
  EXPECT_EQ(TakeText(displayKit, getResolutions(L"nobody")), "");
  // The codes are -11 for text that does not parse, since "x" is not the separator, and -12 for an
  // unknown id. A parsed size the monitor lacks gives -2, and a listed mode gives 0.
  EXPECT_EQ(setResolution(second.c_str(), L"1920x1080"), -11);
  EXPECT_EQ(setResolution(L"nobody", L"1280*720"), -12);
  EXPECT_EQ(setResolution(second.c_str(), L"640*480"), -2);
  EXPECT_EQ(setResolution(second.c_str(), L"1280*720"), 0);
  EXPECT_FALSE(rotate(second.c_str(), -1));
  EXPECT_TRUE(rotate(second.c_str(), 1));
  EXPECT_TRUE(makeMain(second.c_str()));
  // The second call fails because the monitor is already primary after the first one.
  EXPECT_FALSE(makeMain(second.c_str()));
  EXPECT_TRUE(enableHdr(second.c_str(), true));
  EXPECT_TRUE(sim::Displays::Get().Adapters()[0].outputs[1].monitors[0].hdrEnabled);
  EXPECT_TRUE(enableHdr(second.c_str(), false));
  EXPECT_FALSE(sim::Displays::Get().Adapters()[0].outputs[1].monitors[0].hdrEnabled);
  EXPECT_FALSE(enableHdr(L"nobody", true));
  // A null text is answered with the failure value.
  EXPECT_EQ(TakeText(displayKit, getResolutions(nullptr)), "");
  EXPECT_EQ(setResolution(nullptr, L"1280*720"), -1);
  EXPECT_FALSE(rotate(nullptr, 1));
  EXPECT_FALSE(makeMain(nullptr));
  EXPECT_FALSE(enableHdr(nullptr, true));
}

TEST_F(DisplayExports, AChangeByOneProcessIsSeenByTheNext) {
  // The id is in double quotes, so the shell passes the backslashes through unchanged.
  const std::string second = R"("MONITOR\BBB0002\{4d36e96e-e325-11ce-bfc1-08002be10318}\0002")";
  EXPECT_EQ(RunSecondProcess("resolution " + second + " '1280*720'"), "0\n");
  EXPECT_EQ(RunSecondProcess("rotation " + second + " 1"), "1\n");
  EXPECT_EQ(RunSecondProcess("main " + second), "1\n");
  // Its log goes to standard output too.
  EXPECT_THAT(RunSecondProcess("hdr " + second + " 1"),
              ::testing::EndsWith(" INFO [default] StartCloseHDR HDR is turned on successfully for monitorId: "
                                  "MONITOR\\BBB0002\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002\n1\n"));

  // The second processes wrote the settings file. Loading again reads what they stored.
  ASSERT_EQ(sim::World::Get().LoadFile(machine_), "");  // as the next process finds the machine
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  ASSERT_TRUE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY2", ENUM_CURRENT_SETTINGS, &mode));
  // The 1280 by 720 mode was then turned by rotation 1, so width and height are exchanged: 720 by
  // 1280.
  EXPECT_EQ(mode.dmPelsWidth, 720u);
  EXPECT_EQ(mode.dmPelsHeight, 1280u);
  EXPECT_EQ(mode.dmDisplayOrientation, 1u);
  // The second display became primary and stands at the origin. The old primary, 1920 wide, now
  // sits at -1920 and ends at 0.
  EXPECT_EQ(mode.dmPosition.x, 0);
  ASSERT_TRUE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY1", ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(mode.dmPosition.x, -1920);
  EXPECT_TRUE(sim::Displays::Get().Adapters()[0].outputs[1].monitors[0].hdrEnabled);
  test::DisplayKit displayKit;
  // GetMonitors writes the resolution with an "x", while the setting took it with "*".
  EXPECT_NE(displayKit.GetMonitors().find(R"("resolution":"1280x720")"), std::string::npos);
}

// The first monitor is a panel whose brightness Windows controls.
TEST_F(DisplayExports, WmiBrightnessSetByOneProcessIsReadByTheNext) {
  // The log's console copy comes first: the instance name, at Info level.
  const auto answer = [&](const std::string& arguments) {
    const std::string out = RunSecondProcess(arguments);
    // Each call logs the same instance name, whatever id it is given ("", "anything", "other").
    // The log word is "Set" or "Get" depending on whether the arguments start with 's'.
    EXPECT_NE(out.find("INFO [default] " + std::string(arguments[0] == 's' ? "Set" : "Get") +
                       "WmiBrightness InstanceName: DISPLAY\\AAA0001\\0001_0\n"),
              std::string::npos)
        << out;
    // The search for '\n' starts two characters before the end, skipping the final newline. The
    // result is the last line: "...\n57\n" gives "57\n".
    return out.substr(out.rfind('\n', out.size() - 2) + 1);
  };
  EXPECT_EQ(answer("brightness ''"), "57\n");
  EXPECT_EQ(answer("set-brightness anything 300"), "1\n");
  // The level is carried as one byte: 300 is read back as 300 - 256 = 44, as -1 below becomes 255.
  EXPECT_EQ(answer("brightness other"), "44\n");

  ASSERT_EQ(sim::World::Get().LoadFile(machine_), "");  // as the next process finds the machine
  test::DisplayKit displayKit;
  const auto getBrightness = displayKit.Bind<decltype(&QlmMonitorGetWmiBrightness)>("QlmMonitorGetWmiBrightness");
  const auto setBrightness = displayKit.Bind<decltype(&QlmMonitorSetWmiBrightness)>("QlmMonitorSetWmiBrightness");
  ASSERT_TRUE(getBrightness && setBrightness);
  // This process reads the 44 the second process stored through the settings file.
  EXPECT_EQ(getBrightness(L""), 44);
  EXPECT_FALSE(setBrightness(L"", -1));  // 255: no level a panel takes
  EXPECT_TRUE(setBrightness(L"", 100));
  EXPECT_EQ(getBrightness(L""), 100);
  // A null id is answered with the failure value.
  EXPECT_EQ(getBrightness(nullptr), -1);
  EXPECT_FALSE(setBrightness(nullptr, 10));
}

// As a settings file from before HDR was kept: the description's state stands.
TEST_F(DisplayExports, ASettingsFileWithoutHdrStillLoads) {
  // The settings file is keyed by device name and has no HDR member. After loading, the stored
  // desktop size of 1280 is used, HDR support comes from the description and HDR stays off.
  std::ofstream(folder_ / "settings.json") << R"({"\\\\.\\DISPLAY2": {"desktop": )"
                                               R"({"width": 1280, "height": 720, "frequency": 60, "x": 0, "y": 0, )"
                                               R"("orientation": 0, "primary": false}, "stored": )"
                                               R"({"width": 1280, "height": 720, "frequency": 60, "x": 0, "y": 0, )"
                                               R"("orientation": 0, "primary": false}, )"
                                               R"("color_profiles": [], "default_color_profile": ""}})";
  ASSERT_EQ(sim::World::Get().LoadFile(machine_), "");
  const sim::Output output = sim::Displays::Get().Adapters()[0].outputs[1];
  EXPECT_EQ(output.desktop.width, 1280u);
  EXPECT_TRUE(output.monitors[0].hdrSupported);
  EXPECT_FALSE(output.monitors[0].hdrEnabled);
}

// Only the second monitor has an EDID; the summary goes to standard output
// in code page 936.
TEST_F(DisplayExports, EdidListPrintsTheSummaryAndAnswersTheList) {
  // Only the second monitor takes part. The summary lines are bytes in code page 936 and are
  // compared exactly as they are. The last line is the JSON list: the id is split after its second
  // backslash into hardware_id MONITOR\BBB0002 and driver {...}\0002.
  EXPECT_EQ(RunSecondProcess("edid"),
            std::string("=== \xCF\xD4\xCA\xBE\xC6\xF7\xBB\xF9\xB1\xBE\xD0\xC5\xCF\xA2 ===\n"
                          "\xD6\xC6\xD4\xEC\xC9\xCC: @@@\n"
                          "\xB2\xFA\xC6\xB7" "ID: 0x0\n"
                          "\n"
                          "=== \xCF\xD4\xCA\xBE\xC6\xF7\xB5\xB1\xC7\xB0\xC4\xA3\xCA\xBD ===\n"
                          "\xB7\xD6\xB1\xE6\xC2\xCA: 1920 \xA1\xC1 1080\n"
                          "\xCB\xA2\xD0\xC2\xC2\xCA: 60.00 Hz\n"
                          R"([{"driver":"{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002","hardware_id":"MONITOR\\BBB0002",)"
                          R"("id":"MONITOR\\BBB0002\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002","manufacturer_id":"@@@",)"
                          R"("name":"QLM 27 Pro","product_code":0,"serial":"SN0042"}])"
                          "\n"));
}

}  // namespace
