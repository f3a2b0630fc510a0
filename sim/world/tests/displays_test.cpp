/*
 * Tests sim::Displays as filled from machine descriptions by World::LoadText. It covers which
 * values get defaults, how the primary output is chosen, and that loading a new machine replaces
 * the tree. It checks that snapshots from Tree stay fixed while Change and Set publish new ones,
 * and that a settings file carries panel brightness across loads. It also checks that each bad
 * description is refused with a path to the member and leaves no adapters.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "sim/displays.h"
#include "sim/world.h"

namespace {

// Adapters, outputs and monitors give only some members; the rest are filled in, and the
// expectations below show which value each default takes.
TEST(Displays, DescriptionFillsTheTreeAndAssignsWhatIsLeftOpen) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [
      {"description": "Intel(R) UHD Graphics 770", "outputs": [
        {"attached": false, "monitors": []},
        {"monitors": [{"device_id": "MONITOR\\ABC0001\\{guid}\\0001", "name": "Office", "hdr": {"supported": true},
                       "signal": {"width": 2560, "height": 1440, "vsync": {"numerator": 59951, "denominator": 1000}}},
                      {"device_id": "MONITOR\\ABC0002\\{guid}\\0002", "active": false, "target_mode": false}]}]},
      {"description": "NVIDIA GeForce RTX 3060", "luid": 77, "luid_high": -2, "outputs": [
        {"name": "\\\\.\\DISPLAY9", "primary": true, "monitors": [{"device_id": "MONITOR\\QLM2701\\{guid}\\0003",
                                                                 "signal": {"refresh": 144}}]}]}]}})"),
            "");
  const auto adapters = sim::Displays::Get().Adapters();
  ASSERT_EQ(adapters.size(), 2u);
  // The first adapter gives no luid and is expected at 0x1000, while the second keeps the parts it
  // gives.
  EXPECT_EQ(adapters[0].luid, (sim::Luid{0x1000, 0}));
  EXPECT_EQ(adapters[1].luid, (sim::Luid{77, -2}));

  const auto& intel = adapters[0].outputs;
  // GDI names count up across the outputs in order, including the unattached first output.
  EXPECT_EQ(intel[0].gdiName, "\\\\.\\DISPLAY1");
  EXPECT_FALSE(intel[0].attachedToDesktop);
  EXPECT_EQ(intel[1].gdiName, "\\\\.\\DISPLAY2");
  EXPECT_EQ(intel[1].sourceId, 1u);
  // The description names a primary output on the NVIDIA adapter instead.
  EXPECT_FALSE(intel[1].primary);  // the description names another primary
  const auto& office = intel[1].monitors[0];
  EXPECT_EQ(office.name, "Office");
  EXPECT_EQ(office.signal.width, 2560u);
  EXPECT_EQ(office.signal.vsyncNumerator, 59951u);
  EXPECT_EQ(office.signal.vsyncDenominator, 1000u);
  // Target IDs count from 0x100 within one output, 0x100 and 0x101 here, and the NVIDIA output
  // starts again at 0x100.
  EXPECT_EQ(office.targetId, 0x100u);
  EXPECT_TRUE(office.hdrSupported);
  EXPECT_FALSE(office.hdrEnabled);
  EXPECT_FALSE(intel[1].monitors[1].hdrSupported);
  // A monitor without a name gets "Generic PnP Monitor".
  EXPECT_EQ(intel[1].monitors[1].name, "Generic PnP Monitor");
  EXPECT_FALSE(intel[1].monitors[1].active);
  EXPECT_FALSE(intel[1].monitors[1].listsTargetMode);
  EXPECT_EQ(intel[1].monitors[1].targetId, 0x101u);

  const auto& nvidia = adapters[1].outputs[0];
  EXPECT_EQ(nvidia.gdiName, "\\\\.\\DISPLAY9");
  EXPECT_TRUE(nvidia.primary);
  EXPECT_EQ(nvidia.monitors[0].targetId, 0x100u);
  // A plain refresh of 144 becomes the vsync fraction 144/1.
  EXPECT_EQ(nvidia.monitors[0].signal.vsyncNumerator, 144u);
  EXPECT_EQ(nvidia.monitors[0].signal.vsyncDenominator, 1u);
}

// Set applies the same rule without a description: the first output attached to the desktop
// becomes primary, skipping the detached one.
TEST(Displays, FirstOutputOnTheDesktopIsPrimaryWhenNoneIsNamed) {
  sim::Adapter adapter;
  adapter.description = "A";
  for (bool onDesktop : {false, true, true}) {
    sim::Output output;
    output.attachedToDesktop = onDesktop;
    adapter.outputs.push_back(output);
  }
  sim::Displays::Get().Set({adapter});
  const auto outputs = sim::Displays::Get().Adapters()[0].outputs;
  EXPECT_FALSE(outputs[0].primary);
  EXPECT_TRUE(outputs[1].primary);
  EXPECT_FALSE(outputs[2].primary);
}

TEST(Displays, LoadingAnotherMachineEmptiesThem) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [{"description": "A"}]}})"), "");
  // A description without displays empties the section left by the previous load.
  ASSERT_EQ(sim::World::Get().LoadText("{}"), "");
  EXPECT_TRUE(sim::Displays::Get().Adapters().empty());
}

// The tree the drivers share is taken anew after every kind of change, and
// one taken before keeps what it showed.
TEST(Displays, SharedTreeFollowsEveryChange) {
  sim::Displays& displays = sim::Displays::Get();
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [{"description": "A"}]}})"), "");
  // Tree hands out a shared snapshot, and the later checks show that it keeps its contents.
  const auto loaded = displays.Tree();
  ASSERT_EQ(loaded->size(), 1u);
  EXPECT_EQ(loaded->front().description, "A");

  // Change publishes the edited adapters as a new tree.
  displays.Change([](std::vector<sim::Adapter>& adapters) { adapters.front().description = "B"; });
  const auto changed = displays.Tree();
  EXPECT_EQ(changed->front().description, "B");
  EXPECT_EQ(loaded->front().description, "A");

  sim::Adapter set;
  set.description = "C";
  displays.Set({set});
  EXPECT_EQ(displays.Tree()->front().description, "C");

  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [{"description": "D"}]}})"), "");
  EXPECT_EQ(displays.Tree()->front().description, "D");
  ASSERT_EQ(sim::World::Get().LoadText("{}"), "");
  EXPECT_TRUE(displays.Tree()->empty());
  // Even after two more loads, the snapshot taken after Change still shows B.
  EXPECT_EQ(changed->front().description, "B");
}

std::optional<std::uint8_t> PanelLevel() {
  // Using at throws, rather than reading past the end, if the loaded tree lacks the first monitor.
  return sim::Displays::Get().Adapters().at(0).outputs.at(0).monitors.at(0).panelBrightness;
}

// A panel's level is kept in the settings file; a file written before levels
// were kept still loads, with the level the description gives.
TEST(Displays, SettingsFileKeepsThePanelLevel) {
  // The process ID keeps concurrent test runs from sharing one settings file.
  const auto file = std::filesystem::temp_directory_path() / ("panel-settings-" + std::to_string(GetCurrentProcessId()));
  const std::string machine = R"({"displays": {"settings_file": ")" + file.generic_string() + R"(", "adapters": [
    {"description": "A", "outputs": [{"monitors": [{"device_id": "MONITOR\\P1\\{g}\\1", "panel_brightness": 57},
                                                 {"device_id": "MONITOR\\D2\\{g}\\2"}]}]}]}})";
  const auto mode = R"({"width": 1920, "height": 1080, "frequency": 60, "x": 0, "y": 0, "orientation": 0, "primary": true})";
  // The file holds one entry for DISPLAY1, with desktop and stored modes and color profiles but no
  // panel level, which is the older layout described above.
  std::ofstream(file) << R"({"\\\\.\\DISPLAY1": {"desktop": )" << mode << R"(, "stored": )" << mode
                      << R"(, "color_profiles": [], "default_color_profile": ""}})";
  ASSERT_EQ(sim::World::Get().LoadText(machine), "");
  // With no level in the file, the description's 57 is used.
  EXPECT_EQ(PanelLevel(), 57);
  sim::Displays::Get().Change([](std::vector<sim::Adapter>& adapters) {
    adapters[0].outputs[0].monitors[0].panelBrightness = 12;
  });
  ASSERT_EQ(sim::World::Get().LoadText(machine), "");
  // The level changed to 12 was written to the settings file, and on reload it wins over the
  // description's 57.
  EXPECT_EQ(PanelLevel(), 12);
  // The second monitor has no level in the file or the description, so the optional stays empty.
  EXPECT_FALSE(sim::Displays::Get().Adapters()[0].outputs[0].monitors[1].panelBrightness);
  std::filesystem::remove(file);
}

// One refused description: its test name, the displays JSON, and the exact error.
struct BadDisplays {
  const char* name;
  const char* displays;
  const char* problem;
};

void PrintTo(const BadDisplays& d, std::ostream* os) { *os << d.name; }

class BadDisplayDescriptions : public ::testing::TestWithParam<BadDisplays> {};

// The adapters check shows that a failed load leaves nothing behind, since LoadJson resets every
// section when a member throws.
TEST_P(BadDisplayDescriptions, AreRefusedWithTheMemberNamed) {
  const std::string machine = std::string(R"({"displays": )") + GetParam().displays + "}";
  EXPECT_EQ(sim::World::Get().LoadText(machine, "m.json"), GetParam().problem);
  EXPECT_TRUE(sim::Displays::Get().Adapters().empty());
}

// Messages name the member's path. Range and pairing rules name the enclosing object and put the
// member in the text, and the single-primary rule is reported at displays itself.
INSTANTIATE_TEST_SUITE_P(
    Displays, BadDisplayDescriptions,
    ::testing::Values(
        BadDisplays{"NoDescription", R"({"adapters": [{}]})",
                    "m.json: displays.adapters[0].description: missing (a text is required)"},
        BadDisplays{"MonitorWithoutId", R"({"adapters": [{"description": "A", "outputs": [{"monitors": [{}]}]}]})",
                    "m.json: displays.adapters[0].outputs[0].monitors[0].device_id: missing (a text is required)"},
        BadDisplays{"MisspeltMember", R"({"adapters": [{"description": "A", "output": []}]})",
                    "m.json: displays.adapters[0].output: unknown member"},
        BadDisplays{"NegativeSize",
                    R"({"adapters": [{"description": "A", "outputs": [{"monitors": [{"device_id": "M",
                        "signal": {"width": -1}}]}]}]})",
                    "m.json: displays.adapters[0].outputs[0].monitors[0].signal: width must be a whole number "
                    "from 0 to 4294967295"},
        BadDisplays{"RefreshTwice",
                    R"({"adapters": [{"description": "A", "outputs": [{"monitors": [{"device_id": "M",
                        "signal": {"refresh": 60, "vsync": {"numerator": 60}}}]}]}]})",
                    "m.json: displays.adapters[0].outputs[0].monitors[0].signal: give either refresh or vsync"},
        BadDisplays{"TwoPrimaries",
                    R"({"adapters": [{"description": "A", "outputs": [{"primary": true}, {"primary": true}]}]})",
                    "m.json: displays: only one output can be primary"},
        BadDisplays{"PanelAboveAHundred",
                    R"({"adapters": [{"description": "A", "outputs": [{"monitors": [{"device_id": "M",
                        "panel_brightness": 101}]}]}]})",
                    "m.json: displays.adapters[0].outputs[0].monitors[0]: panel_brightness must be a whole number "
                    "from 0 to 100"},
        BadDisplays{"PanelAsText",
                    R"({"adapters": [{"description": "A", "outputs": [{"monitors": [{"device_id": "M",
                        "panel_brightness": "57"}]}]}]})",
                    "m.json: displays.adapters[0].outputs[0].monitors[0].panel_brightness: expected a whole number"},
        BadDisplays{"DetachedPrimary",
                    R"({"adapters": [{"description": "A", "outputs": [{"primary": true, "attached": false}]}]})",
                    "m.json: displays.adapters[0].outputs[0]: a primary output must be attached to the desktop"},
        BadDisplays{"HdrMisspelt",
                    R"({"adapters": [{"description": "A", "outputs": [{"monitors": [{"device_id": "M",
                        "hdr": {"supported": true, "on": true}}]}]}]})",
                    "m.json: displays.adapters[0].outputs[0].monitors[0].hdr.on: unknown member"},
        BadDisplays{"HdrOnWithoutIt",
                    R"({"adapters": [{"description": "A", "outputs": [{"monitors": [{"device_id": "M",
                        "hdr": {"enabled": true}}]}]}]})",
                    "m.json: displays.adapters[0].outputs[0].monitors[0].hdr: enabled needs supported"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
