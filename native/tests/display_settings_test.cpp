// Resolutions, rotation and the primary display against simulated machines,
// and what of a change the next process sees.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "monitors.h"
#include "sim/world.h"

namespace {

// Three displays side by side: the primary at the origin, the second to its
// right, the third below the second; the second offers several modes.
std::string Machine(const std::string& more = "") {
  // more is spliced straight after "displays": {, so it must end with ", ". The second output
  // lists 1920 by 1080 twice, at 60 and at 144. The third monitor is not active, and the fourth
  // output is not attached.
  return R"({"displays": {)" + more + R"("adapters": [
  {"description": "NVIDIA RTX", "outputs": [
    {"primary": true, "monitors": [{"device_id": "MONITOR\\AAA0001\\{g}\\1"}]},
    {"modes": [{"width": 1920, "height": 1080, "refresh": 60}, {"width": 1920, "height": 1080, "refresh": 144},
               {"width": 1280, "height": 720}, {"width": 800, "height": 600}],
     "monitors": [{"device_id": "MONITOR\\BBB0002\\{g}\\2"}]}]},
  {"description": "Intel(R) UHD", "outputs": [
    {"monitors": [{"device_id": "MONITOR\\CCC0003\\{g}\\3", "active": false}]},
    {"attached": false, "monitors": [{"device_id": "MONITOR\\DDD0004\\{g}\\4"}]}]}]}})";
}

// These match the description's ids once its doubled backslashes are parsed.
constexpr wchar_t kFirst[] = L"MONITOR\\AAA0001\\{g}\\1";
constexpr wchar_t kSecond[] = L"MONITOR\\BBB0002\\{g}\\2";
constexpr wchar_t kThird[] = L"MONITOR\\CCC0003\\{g}\\3";

// The defaulted == compares every field, and the operator<< below lets gtest print a Mode that
// differs.
struct Mode {
  DWORD width, height, orientation;
  LONG x, y;
  bool primary;
  friend bool operator==(const Mode&, const Mode&) = default;
};

std::ostream& operator<<(std::ostream& os, const Mode& m) {
  return os << m.width << "x" << m.height << " o" << m.orientation << " at " << m.x << "," << m.y
            << (m.primary ? " primary" : "");
}

// The mode is read first. The adapters are then walked by index until EnumDisplayDevicesW fails,
// and the one whose DeviceName equals device gives the primary flag. Only current settings report
// primary, so a stored read always has primary false.
Mode Read(const wchar_t* device, DWORD which = ENUM_CURRENT_SETTINGS) {
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  // EXPECT rather than ASSERT: a failed read still returns, and the zero-filled DEVMODEW gives
  // zeros in the Mode.
  EXPECT_TRUE(EnumDisplaySettingsW(device, which, &mode)) << device;
  bool primary = false;
  for (DWORD i = 0;; ++i) {
    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof(adapter);
    if (!EnumDisplayDevicesW(nullptr, i, &adapter, 0)) break;
    if (std::wstring(adapter.DeviceName) == device) primary = adapter.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE;
  }
  return {mode.dmPelsWidth, mode.dmPelsHeight, mode.dmDisplayOrientation, mode.dmPosition.x, mode.dmPosition.y,
          which == ENUM_CURRENT_SETTINGS ? primary : false};
}

class DisplaySettings : public ::testing::Test {
 protected:
  // gtest builds monitors_ before SetUp runs, so it exists before this machine is loaded. The
  // tests that load another machine later keep using the same object.
  void SetUp() override { ASSERT_EQ(sim::World::Get().LoadText(Machine()), ""); }
  QLMMonitors monitors_;
};

struct ParseCase {
  const wchar_t* text;
  bool read;
  int width, height;
};

TEST(ResolutionText, IsReadAsTheStandardConversionReadsNumbers) {
  for (const ParseCase& c : {
           // Spaces before and between the numbers are accepted, text after them is ignored, a
           // sign is read and leading zeros drop. A separator other than '*', a missing number, or
           // a value outside int, such as 2147483648 or -2147483649, is refused.
           ParseCase{L"1920*1080", true, 1920, 1080},
           ParseCase{L" 1920 * 1080", true, 1920, 1080},
           ParseCase{L"1920*1080 60", true, 1920, 1080},
           ParseCase{L"-5*3", true, -5, 3},
           ParseCase{L"+7*08", true, 7, 8},
           ParseCase{L"1920x1080", false},
           ParseCase{L"*1080", false},
           ParseCase{L"1920*", false},
           ParseCase{L"", false},
           ParseCase{L"2147483648*1", false},
           ParseCase{L"1*-2147483649", false},
       }) {
    int width = 0, height = 0;
    EXPECT_EQ(ParseResolutionText(c.text, width, height), c.read) << c.text;
    // Sizes are compared only for the cases that read. A refused text leaves them unchecked.
    if (c.read) EXPECT_EQ(std::make_pair(width, height), std::make_pair(c.width, c.height)) << c.text;
  }
}

TEST_F(DisplaySettings, ResolutionsAreDistinctAndInTextOrder) {
  // The earlier error is set first, so the checks show that a successful call clears it to "".
  monitors_.SetError(L"earlier");
  // The two 1920 by 1080 modes give one entry. Text order puts "800*600" last, since '8' sorts
  // after '1'.
  EXPECT_EQ(monitors_.GetDisplayResolutions(kSecond), L"1280*720,1920*1080,800*600");
  EXPECT_EQ(monitors_.GetDisplayResolutions(kFirst), L"1920*1080");
  EXPECT_EQ(monitors_.LastError(), L"");
  EXPECT_EQ(monitors_.GetDisplayResolutions(kThird), L"");  // no active monitor
  EXPECT_EQ(monitors_.GetDisplayResolutions(L"MONITOR\\DDD0004\\{g}\\4"), L"");  // adapter not attached
}

struct ResolutionCase {
  const wchar_t* id;
  const wchar_t* text;
  int result;
  std::wstring error;
  Mode after;
};

TEST_F(DisplaySettings, SetResolutionAnswersItsCodes) {
  // The second display stands at x 1920, just right of the 1920-wide first one.
  const Mode unchanged{1920, 1080, 0, 1920, 0, false};
  for (const ResolutionCase& c : {
           // The cases run in order against one display. "-5*3" and "1024*768" parse but match no
           // mode, so Windows' bad-mode code comes back. " 1280 * 720 at 60" parses because
           // trailing text is ignored. The last case starts from 1280 by 720 and restores 1920 by
           // 1080.
           ResolutionCase{kSecond, L"1920x1080", -11, L"SetDisplayResolution parase resolution string failed:1920x1080", unchanged},
           ResolutionCase{kSecond, L"", -11, L"SetDisplayResolution parase resolution string failed:", unchanged},
           ResolutionCase{kThird, L"1280*720", -12, L"SetDisplayResolution can not find montiroId:" + std::wstring(kThird), unchanged},
           ResolutionCase{kSecond, L"-5*3", DISP_CHANGE_BADMODE, L"SetDisplayResolution faield", unchanged},
           ResolutionCase{kSecond, L"1024*768", DISP_CHANGE_BADMODE, L"SetDisplayResolution faield", unchanged},
           ResolutionCase{kSecond, L" 1280 * 720 at 60", 0, L"", {1280, 720, 0, 1920, 0, false}},
           ResolutionCase{kSecond, L"1920*1080", 0, L"", unchanged},
       }) {
    monitors_.SetError(L"earlier");
    EXPECT_EQ(monitors_.SetDisplayResolution(c.id, c.text), c.result) << c.text;
    EXPECT_EQ(monitors_.LastError(), c.error) << c.text;
    EXPECT_EQ(Read(L"\\\\.\\DISPLAY2"), c.after) << c.text;
    // The stored mode must equal the current one after each case, the refused ones included.
    EXPECT_EQ(Read(L"\\\\.\\DISPLAY2", ENUM_REGISTRY_SETTINGS), c.after) << c.text;  // stored as well
  }
}

TEST_F(DisplaySettings, ARefusedChangeComesBackAsTheResult) {
  ASSERT_EQ(sim::World::Get().LoadText(
                R"({"faults": [{"at": "display.change_settings", "effect": "1"}],)" + Machine().substr(1)),
            "");
  EXPECT_EQ(monitors_.SetDisplayResolution(kSecond, L"1280*720"), DISP_CHANGE_RESTART);
  EXPECT_EQ(monitors_.LastError(), L"SetDisplayResolution faield");
}

struct RotationCase {
  std::uint32_t rotation;
  bool turned;
  std::wstring error;
  Mode after;
};

TEST_F(DisplaySettings, RotationTurnsFromWhereTheDisplayStands) {
  for (const RotationCase& c : {
           // The cases run in order, each starting where the previous one left the display.
           // Rotation 1 three times walks the orientation 0, 1, 2, 3, with width and height
           // exchanged at each move between landscape and portrait. Rotation 2 from 3 ends at 1,
           // both portrait, so there is no exchange. Rotation 3 ends back at 0. 0xFFFFFFFF is
           // reported as -1.
           RotationCase{4, false, L"ScreenRotation invalid rotation value: 4", {1920, 1080, 0, 1920, 0}},
           RotationCase{0xFFFFFFFF, false, L"ScreenRotation invalid rotation value: -1", {1920, 1080, 0, 1920, 0}},
           RotationCase{1, true, L"", {1080, 1920, 1, 1920, 0}},
           RotationCase{1, true, L"", {1920, 1080, 2, 1920, 0}},
           RotationCase{1, true, L"", {1080, 1920, 3, 1920, 0}},
           RotationCase{2, true, L"", {1080, 1920, 1, 1920, 0}},  // from 3: no exchange
           RotationCase{0, false, L"ScreenRotation ChangeDisplaySettingsEx failed for device: \\\\.\\DISPLAY2, error code: -2",
                        {1080, 1920, 1, 1920, 0}},  // upright with the portrait size: no such mode
           RotationCase{3, true, L"", {1920, 1080, 0, 1920, 0}},
       }) {
    monitors_.SetError(L"earlier");
    EXPECT_EQ(monitors_.ScreenRotation(kSecond, c.rotation), c.turned) << c.rotation;
    EXPECT_EQ(monitors_.LastError(), c.error) << c.rotation;
    EXPECT_EQ(Read(L"\\\\.\\DISPLAY2"), c.after) << c.rotation;
  }
}

TEST_F(DisplaySettings, RotationUsesTheFirstMonitorOfEachAttachedAdapter) {
  // The first-device walk finds a monitor that is not active...
  EXPECT_TRUE(monitors_.ScreenRotation(kThird, 2));
  EXPECT_EQ(Read(L"\\\\.\\DISPLAY3").orientation, 2u);
  // ...but not one on an adapter off the desktop.
  EXPECT_FALSE(monitors_.ScreenRotation(L"MONITOR\\DDD0004\\{g}\\4", 1));
  EXPECT_EQ(monitors_.LastError(), L"ScreenRotation get device name failed for monitorId: MONITOR\\DDD0004\\{g}\\4");
}

// The display monitors' rectangles, left, top, right, bottom.
std::vector<std::array<LONG, 4>> MonitorRects() {
  std::vector<std::array<LONG, 4>> rects;
  // The captureless lambda converts to the callback type, and the vector reaches it through the
  // LPARAM.
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR, HDC, LPRECT rect, LPARAM out) {
        reinterpret_cast<std::vector<std::array<LONG, 4>>*>(out)->push_back(
            {rect->left, rect->top, rect->right, rect->bottom});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&rects));
  return rects;
}

TEST_F(DisplaySettings, TheDisplayMonitorsFollowTheSettings) {
  // Only two rectangles are given: the first display and the second, to its right.
  EXPECT_EQ(MonitorRects(), (std::vector<std::array<LONG, 4>>{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}));
  ASSERT_TRUE(monitors_.ScreenRotation(kSecond, 1));
  // Turned once, the second display is 1080 wide and 1920 high: its right edge is 1920 + 1080 =
  // 3000 and its bottom is 1920.
  EXPECT_EQ(MonitorRects(), (std::vector<std::array<LONG, 4>>{{0, 0, 1920, 1080}, {1920, 0, 3000, 1920}}));

  // A position the machine gives is where the display starts.
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [{"description": "NVIDIA RTX", "outputs": [
    {"monitors": [{"device_id": "A"}]}, {"position": {"x": -1920, "y": 200}, "monitors": [{"device_id": "B"}]},
    {"monitors": [{"device_id": "C"}]}]}]}})"),
            "");
  EXPECT_EQ(Read(L"\\\\.\\DISPLAY2"), (Mode{1920, 1080, 0, -1920, 200, false}));
  // The second display ends at -1920 + 1920 = 0, and its bottom is 200 + 1080 = 1280. The third
  // has no position and stands right of the first, at 1920.
  EXPECT_EQ(MonitorRects(),
            (std::vector<std::array<LONG, 4>>{{0, 0, 1920, 1080}, {-1920, 200, 0, 1280}, {1920, 0, 3840, 1080}}));
}

TEST_F(DisplaySettings, ANewPrimaryMovesTheLayoutWithIt) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [{"description": "NVIDIA RTX", "outputs": [
    {"monitors": [{"device_id": "A"}]}, {"monitors": [{"device_id": "B"}]},
    {"monitors": [{"device_id": "C"}]}]}]}})"),
            "");
  // C below B.
  DEVMODEW below{};
  below.dmSize = sizeof(below);
  // Only DM_POSITION is set, so only the position changes. CDS_UPDATEREGISTRY stores it too.
  below.dmFields = DM_POSITION;
  below.dmPosition = {1920, 1080};
  ASSERT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY3", &below, nullptr, CDS_UPDATEREGISTRY, nullptr), 0);

  testing::internal::CaptureStderr();
  EXPECT_TRUE(monitors_.SetMainMonitor(L"B"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(monitors_.LastError(), L"");
  // The layout moves by -1920 so that B is at the origin. A goes to -1920, and C goes from (1920,
  // 1080) to (0, 1080).
  EXPECT_EQ(Read(L"\\\\.\\DISPLAY1"), (Mode{1920, 1080, 0, -1920, 0, false}));
  EXPECT_EQ(Read(L"\\\\.\\DISPLAY2"), (Mode{1920, 1080, 0, 0, 0, true}));
  EXPECT_EQ(Read(L"\\\\.\\DISPLAY3"), (Mode{1920, 1080, 0, 0, 1080, false}));

  EXPECT_FALSE(monitors_.SetMainMonitor(L"B"));
  EXPECT_EQ(monitors_.LastError(), L"SetMainMonitor failed, monitorId is already primary:B");
  EXPECT_FALSE(monitors_.SetMainMonitor(L"Z"));
  EXPECT_EQ(monitors_.LastError(), L"SetMainMonitor failed, monitorId not found:Z");
}

TEST_F(DisplaySettings, OneAttachedAdapterIsNoChoice) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [{"description": "NVIDIA RTX", "outputs": [
    {"monitors": [{"device_id": "A"}]}, {"attached": false, "monitors": [{"device_id": "B"}]}]}]}})"),
            "");
  // B's output is not attached, so only A counts.
  EXPECT_FALSE(monitors_.SetMainMonitor(L"B"));
  EXPECT_EQ(monitors_.LastError(), L"SetMainMonitor failed, only one monitor found");
}

struct Refusal {
  const char* name;
  std::string machine;
  // These are spliced inside the faults array, so "" gives an empty array.
  const char* faults;  // the members of "faults"
  bool rotate;         // else make the display primary
  const wchar_t* id;
  std::wstring error;
};

// gtest prints the case by its name rather than as the struct's bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

std::string Outputs(const std::string& outputs) {
  return R"({"displays": {"adapters": [{"description": "NVIDIA RTX", "outputs": [)" + outputs + "]}]}}";
}

// What the first two displays show and store.
std::vector<Mode> Layout() {
  // The stored reads report primary as false, as Read does for any stored read.
  return {Read(L"\\\\.\\DISPLAY1"), Read(L"\\\\.\\DISPLAY2"), Read(L"\\\\.\\DISPLAY1", ENUM_REGISTRY_SETTINGS),
          Read(L"\\\\.\\DISPLAY2", ENUM_REGISTRY_SETTINGS)};
}

class RefusedChange : public ::testing::TestWithParam<Refusal> {};

// Refused before anything is handed to Windows: no display moves or turns.
TEST_P(RefusedChange, LeavesEveryDisplayAsItWas) {
  ASSERT_EQ(sim::World::Get().LoadText(GetParam().machine), "");
  // The layout is read before the faults are loaded, so its own reads do not use up a fault with
  // "times" 1.
  const std::vector<Mode> before = Layout();
  ASSERT_EQ(sim::World::Get().LoadText(std::string(R"({"faults": [)") + GetParam().faults + "]," +
                                       GetParam().machine.substr(1)),
            "");
  // A new QLMMonitors is made after the faulty machine is loaded.
  QLMMonitors monitors;
  monitors.SetError(L"earlier");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(GetParam().rotate ? monitors.ScreenRotation(GetParam().id, 1) : monitors.SetMainMonitor(GetParam().id));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(monitors.LastError(), GetParam().error);
  EXPECT_EQ(Layout(), before);
}

INSTANTIATE_TEST_SUITE_P(
    DisplaySettings, RefusedChange,
    ::testing::Values(
        Refusal{"RotationWithoutTheCurrentMode", Machine(), R"({"at": "display.enum_settings", "times": 1})", true,
                kSecond, L"ScreenRotation enum display settings failed for device: \\\\.\\DISPLAY2"},
        // The second display's current mode cannot be read.
        Refusal{"PrimaryWithoutEveryMode", Machine(), R"({"at": "display.enum_settings", "after": 1, "times": 1})",
                false, kSecond, L"SetMainMonitor failed, devices and modes size not match"},
        // The primary display has no monitor device, so its id is empty.
        Refusal{"OldPrimaryWithoutAnId", Outputs(R"({"primary": true}, {"monitors": [{"device_id": "B"}]})"), "", false,
                L"B", L"SetMainMonitor failed, new or old primary device ID not found"},
        Refusal{"NewPrimaryWithoutAnId", Outputs(R"({"monitors": [{"device_id": "A"}]}, {})"), "", false, L"",
                L"SetMainMonitor failed, new or old primary device ID not found"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PartWayCase {
  const char* effect;
  std::string line;
  std::wstring error;
};

// The second display's change is refused after the new primary's was stored:
// nothing moves, and the registry holds the old layout again, so a later
// full apply does not put half of the new one on the desktop.
TEST_F(DisplaySettings, APrimaryChangeThatFailsPartWayLeavesNoHalfLayout) {
  for (const PartWayCase& c : {
           // Each effect is the result the second change call gets. It is written to standard
           // error as the given line, and it ends the error text as a number; -6 has no name of
           // its own.
           PartWayCase{"-2", "Bad mode\n", L"-2"},
           PartWayCase{"1", "Restart required\n", L"1"},
           PartWayCase{"-1", "Failed\n", L"-1"},
           PartWayCase{"-3", "Not updated\n", L"-3"},
           PartWayCase{"-4", "Bad flags\n", L"-4"},
           PartWayCase{"-5", "Bad param\n", L"-5"},
           PartWayCase{"-6", "Unknown error: -6\n", L"-6"},
       }) {
    // "after": 1 lets the first change call through, so the new primary's settings are stored
    // before the DISPLAY1 change is refused.
    ASSERT_EQ(sim::World::Get().LoadText(std::string(R"({"faults": [{"at": "display.change_settings", "after": 1, "times": 1, "effect": ")") +
                                         c.effect + "\"}]," + Machine().substr(1)),
              "");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(monitors_.SetMainMonitor(kSecond));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(monitors_.LastError(), L"SetMainMonitor ChangeDisplaySettingsEx failed for device: \\\\.\\DISPLAY1, error code: " + c.error);
    // Applying all stored settings with null arguments would show a half-stored layout. Both
    // displays come back as they were.
    ASSERT_EQ(ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(Read(L"\\\\.\\DISPLAY1"), (Mode{1920, 1080, 0, 0, 0, true})) << c.effect;
    EXPECT_EQ(Read(L"\\\\.\\DISPLAY2"), (Mode{1920, 1080, 0, 1920, 0, false})) << c.effect;
  }
}

// The next process loads the same description and finds the settings file.
TEST(DisplaySettingsFile, AChangeOutlastsTheProcess) {
  const auto file = std::filesystem::temp_directory_path() / ("display-settings-" + std::to_string(GetCurrentProcessId()));
  // The file is removed first, so a leftover from an earlier run with the same process id is not
  // read.
  std::filesystem::remove(file);
  // The member ends with ", ", as Machine's more must.
  const std::string machine = Machine(R"("settings_file": ")" + file.string() + "\", ");
  ASSERT_EQ(sim::World::Get().LoadText(machine), "");
  QLMMonitors monitors;
  ASSERT_EQ(monitors.SetDisplayResolution(kSecond, L"800*600"), 0);
  ASSERT_TRUE(monitors.ScreenRotation(kFirst, 1));
  ASSERT_TRUE(monitors.SetMainMonitor(kSecond));

  // Loading the same text again stands in for the next process: the settings come back from the
  // file.
  ASSERT_EQ(sim::World::Get().LoadText(machine), "");
  EXPECT_EQ(Read(L"\\\\.\\DISPLAY1"), (Mode{1080, 1920, 1, -1920, 0, false}));
  EXPECT_EQ(Read(L"\\\\.\\DISPLAY2"), (Mode{800, 600, 0, 0, 0, true}));
  std::filesystem::remove(file);
}

}  // namespace
