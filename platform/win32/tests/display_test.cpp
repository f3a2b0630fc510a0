/*
 * Tests the layer's simulated display devices against the machine text kMachine: enumeration
 * through EnumDisplayDevicesW, active paths and modes from QueryDisplayConfig, source names from
 * DisplayConfigGetDeviceInfo, and faults injected into these calls. The Displays fixture loads
 * kMachine into sim::World before each test, and a test that needs another machine loads its own
 * text over it. Enumerate walks one level of the device tree: outputs under a null parent,
 * monitors under an output's name. It returns Device records that compare as a whole. Paths and
 * modes come from test::QueryDisplayConfigOf, which sizes its buffers before the query.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display_config_query.h"
#include "sim/world.h"

namespace {

// Two adapters: Intel with a detached output and a clone output (two active
// monitors, the second without a listed target mode, and an inactive one),
// NVIDIA with one output that is primary.
constexpr char kMachine[] = R"({"displays": {"adapters": [
  {"description": "Intel(R) UHD Graphics 770", "device_id": "PCI\\VEN_8086&DEV_4680", "outputs": [
    {"attached": false, "monitors": [{"device_id": "MONITOR\\ABC0000\\{g}\\0000", "active": false}]},
    {"monitors": [
      {"device_id": "MONITOR\\ABC0001\\{g}\\0001", "name": "Office", "signal": {"width": 1280, "height": 1024}},
      {"device_id": "MONITOR\\ABC0002\\{g}\\0002", "active": false, "attached": false},
      {"device_id": "MONITOR\\ABC0003\\{g}\\0003", "target_mode": false}]}]},
  {"description": "NVIDIA GeForce RTX 3060", "luid": 4660, "outputs": [
    {"primary": true, "monitors": [{"device_id": "MONITOR\\QLM2701\\{g}\\0004",
                                    "signal": {"width": 2560, "height": 1440, "vsync": {"numerator": 143912, "denominator": 1000}}}]}]}]}})";

class Displays : public ::testing::Test {
 protected:
  // Loading before each test means every test starts from kMachine, even after an earlier test
  // loaded other text.
  void SetUp() override { ASSERT_EQ(sim::World::Get().LoadText(kMachine), ""); }
};

// One DISPLAY_DEVICEW reduced to the fields the tests compare; the defaulted operator== lets
// EXPECT_EQ compare whole vectors of them.
struct Device {
  std::wstring name, description, id;
  DWORD flags;
  friend bool operator==(const Device&, const Device&) = default;
};

// Lets gtest print a Device in a failure message, with its wide strings quoted.
void PrintTo(const Device& d, std::ostream* os) {
  *os << "{" << ::testing::PrintToString(d.name) << ", " << ::testing::PrintToString(d.description) << ", "
      << ::testing::PrintToString(d.id) << ", " << d.flags << "}";
}

// Indices run from 0 until EnumDisplayDevicesW returns false, so the result is empty when the
// parent has no children or is unknown.
std::vector<Device> Enumerate(LPCWSTR parent) {
  std::vector<Device> out;
  for (DWORD i = 0;; ++i) {
    DISPLAY_DEVICEW dd{};
    // cb must be the full record size; one byte less is refused, as
    // EnumerationRefusesARecordWithoutItsSize checks.
    dd.cb = sizeof(dd);
    if (!EnumDisplayDevicesW(parent, i, &dd, 0)) return out;
    out.push_back({dd.DeviceName, dd.DeviceString, dd.DeviceID, dd.StateFlags});
  }
}

TEST_F(Displays, AdapterOutputsAreListedAcrossAdaptersInOrder) {
  // Outputs are numbered across both adapters in machine order: Intel's detached output is
  // DISPLAY1 with no flags, its clone output DISPLAY2, NVIDIA's only output DISPLAY3. NVIDIA's
  // entry gives no device_id, so its id is empty.
  EXPECT_EQ(Enumerate(nullptr),
            (std::vector<Device>{
                {L"\\\\.\\DISPLAY1", L"Intel(R) UHD Graphics 770", L"PCI\\VEN_8086&DEV_4680", 0},
                {L"\\\\.\\DISPLAY2", L"Intel(R) UHD Graphics 770", L"PCI\\VEN_8086&DEV_4680",
                 DISPLAY_DEVICE_ATTACHED_TO_DESKTOP},
                {L"\\\\.\\DISPLAY3", L"NVIDIA GeForce RTX 3060", L"",
                 DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE}}));
}

TEST_F(Displays, MonitorsAreListedBehindTheirOutputWhateverTheCaseOfItsName) {
  // The lowercase name still finds DISPLAY2. Monitors without a name get Generic PnP Monitor, and
  // the inactive, unattached ABC0002 has no flags; ABC0003's missing target mode does not change
  // its flags.
  EXPECT_EQ(Enumerate(L"\\\\.\\display2"),
            (std::vector<Device>{
                {L"\\\\.\\DISPLAY2\\Monitor0", L"Office", L"MONITOR\\ABC0001\\{g}\\0001",
                 DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED},
                {L"\\\\.\\DISPLAY2\\Monitor1", L"Generic PnP Monitor", L"MONITOR\\ABC0002\\{g}\\0002", 0},
                {L"\\\\.\\DISPLAY2\\Monitor2", L"Generic PnP Monitor", L"MONITOR\\ABC0003\\{g}\\0003",
                 DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED}}));
  // A monitor has no children and DISPLAY7 is no output, so both enumerations are empty.
  EXPECT_TRUE(Enumerate(L"\\\\.\\DISPLAY2\\Monitor0").empty());
  EXPECT_TRUE(Enumerate(L"\\\\.\\DISPLAY7").empty());
}

TEST_F(Displays, EnumerationRefusesARecordWithoutItsSize) {
  DISPLAY_DEVICEW dd{};
  // One byte short of the record; the call fails and sets the last error.
  dd.cb = sizeof(dd) - 1;
  EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 0, &dd, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Displays, LongTextsAreCutToTheirField) {
  const std::string longName(200, 'x');
  // Replaces kMachine with one adapter whose 200-character description is longer than the field.
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [{"description": ")" + longName +
                                       R"(", "outputs": [{}]}]}})"),
            "");
  DISPLAY_DEVICEW dd{};
  dd.cb = sizeof(dd);
  ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 0, &dd, 0));
  // DeviceString holds 128 wide characters, so 127 x's survive and the last slot keeps the
  // terminator.
  EXPECT_EQ(std::wstring(dd.DeviceString), std::wstring(127, L'x'));
}

TEST_F(Displays, ActivePathsLeadFromTheSourceOfAnOutputToEachActiveMonitor) {
  const test::DisplayConfig config = test::QueryDisplayConfigOf(QDC_ONLY_ACTIVE_PATHS);
  ASSERT_EQ(config.paths.size(), 3u);  // the clone output's two active monitors, and NVIDIA's
  ASSERT_EQ(config.modes.size(), 4u);  // two source modes, two listed target modes

  // Paths follow machine order: Office, then the other active monitor on the same output, then
  // NVIDIA's.
  const auto& office = config.paths[0];
  EXPECT_EQ(office.flags, static_cast<UINT32>(DISPLAYCONFIG_PATH_ACTIVE));
  EXPECT_EQ(office.sourceInfo.adapterId.LowPart, 0x1000u);
  // The source id matches the output's position on its adapter: the clone output is Intel's second
  // output, hence 1, and NVIDIA's only output gives 0.
  EXPECT_EQ(office.sourceInfo.id, 1u);
  EXPECT_EQ(office.targetInfo.id, 0x101u);
  const auto& source = config.modes[office.sourceInfo.modeInfoIdx];
  EXPECT_EQ(source.infoType, DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE);
  EXPECT_EQ(source.id, 1u);
  EXPECT_EQ(source.sourceMode.width, 1280u);
  const auto& target = config.modes[office.targetInfo.modeInfoIdx];
  EXPECT_EQ(target.infoType, DISPLAYCONFIG_MODE_INFO_TYPE_TARGET);
  EXPECT_EQ(target.id, 0x101u);
  EXPECT_EQ(target.targetMode.targetVideoSignalInfo.activeSize.cx, 1280u);
  EXPECT_EQ(target.targetMode.targetVideoSignalInfo.activeSize.cy, 1024u);
  // Office gives no vsync in the machine text, and its target mode reports a numerator of 60.
  EXPECT_EQ(target.targetMode.targetVideoSignalInfo.vSyncFreq.Numerator, 60u);

  const auto& clone = config.paths[1];
  // Both monitors of the clone output share one source mode, which is why two source modes serve
  // three paths.
  EXPECT_EQ(clone.sourceInfo.modeInfoIdx, office.sourceInfo.modeInfoIdx);
  EXPECT_EQ(clone.targetInfo.id, 0x103u);
  // ABC0003 has target_mode false, so its path has no target mode and only two target modes are
  // listed.
  EXPECT_EQ(clone.targetInfo.modeInfoIdx, DISPLAYCONFIG_PATH_MODE_IDX_INVALID);

  const auto& nvidia = config.paths[2];
  EXPECT_EQ(nvidia.sourceInfo.adapterId.LowPart, 4660u);
  EXPECT_EQ(nvidia.sourceInfo.id, 0u);
  const auto& nvidiaTarget = config.modes[nvidia.targetInfo.modeInfoIdx].targetMode.targetVideoSignalInfo;
  EXPECT_EQ(nvidiaTarget.vSyncFreq.Numerator, 143912u);
  // 143912/1000 is 143.912 Hz, passed through without reduction.
  EXPECT_EQ(nvidiaTarget.vSyncFreq.Denominator, 1000u);
  // The primary's desktop is at the origin, the other one to its right.
  EXPECT_EQ(config.modes[nvidia.sourceInfo.modeInfoIdx].sourceMode.position.x, 0);
  // The Intel source starts at x = 2560, the width of the primary's 2560x1440 signal.
  EXPECT_EQ(source.sourceMode.position.x, 2560);
}

TEST_F(Displays, SourceNamesAreTheOutputsGdiNames) {
  const test::DisplayConfig config = test::QueryDisplayConfigOf(QDC_ONLY_ACTIVE_PATHS);
  std::vector<std::wstring> names;
  // Each path's adapter and source id name the output its source belongs to, so both clone paths
  // give DISPLAY2.
  for (const auto& path : config.paths) {
    DISPLAYCONFIG_SOURCE_DEVICE_NAME source{};
    source.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME;
    source.header.size = sizeof(source);
    source.header.adapterId = path.sourceInfo.adapterId;
    source.header.id = path.sourceInfo.id;
    ASSERT_EQ(DisplayConfigGetDeviceInfo(&source.header), ERROR_SUCCESS);
    names.push_back(source.viewGdiDeviceName);
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"\\\\.\\DISPLAY2", L"\\\\.\\DISPLAY2", L"\\\\.\\DISPLAY3"}));

  DISPLAYCONFIG_SOURCE_DEVICE_NAME unknown{};
  unknown.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME;
  unknown.header.size = sizeof(unknown);
  // An unknown source id is refused with ERROR_INVALID_PARAMETER.
  unknown.header.id = 5;
  EXPECT_EQ(DisplayConfigGetDeviceInfo(&unknown.header), ERROR_INVALID_PARAMETER);
  // A size covering only the header is refused too, even though the type is right.
  unknown.header.size = sizeof(unknown.header);
  EXPECT_EQ(DisplayConfigGetDeviceInfo(&unknown.header), ERROR_INVALID_PARAMETER);
}

TEST_F(Displays, QueryIntoTooSmallArraysAsksForMoreRoom) {
  // Four mode slots would be enough, but there are three active paths, so the query asks for more
  // room.
  UINT32 pathCount = 2, modeCount = 4;
  std::vector<DISPLAYCONFIG_PATH_INFO> paths(pathCount);
  std::vector<DISPLAYCONFIG_MODE_INFO> modes(modeCount);
  EXPECT_EQ(QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &pathCount, paths.data(), &modeCount, modes.data(), nullptr),
            ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(Displays, FaultsTurnIntoTheErrorCodesOfTheirEffect) {
  auto machine = nlohmann::json::parse(kMachine);
  // Each rule fails one call site once; the effect string is the Win32 error code returned, so
  // "87" gives ERROR_INVALID_PARAMETER and "5" ERROR_ACCESS_DENIED, and a rule without an effect
  // gives ERROR_GEN_FAILURE.
  machine["faults"] = nlohmann::json::parse(R"([{"at": "display.buffer_sizes", "times": 1},
                                                 {"at": "display.query_config", "times": 1, "effect": "87"},
                                                 {"at": "display.device_info", "times": 1, "effect": "5"},
                                                 {"at": "display.enum_settings", "times": 1, "effect": "5"}])");
  ASSERT_EQ(sim::World::Get().LoadText(machine.dump()), "");
  UINT32 pathCount = 0, modeCount = 0;
  EXPECT_EQ(GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &pathCount, &modeCount), ERROR_GEN_FAILURE);
  DISPLAYCONFIG_PATH_INFO path{};
  DISPLAYCONFIG_MODE_INFO mode{};
  // With one slot each, the query would otherwise report ERROR_INSUFFICIENT_BUFFER; the fault's
  // code comes back instead.
  pathCount = modeCount = 1;
  EXPECT_EQ(QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &pathCount, &path, &modeCount, &mode, nullptr),
            ERROR_INVALID_PARAMETER);
  DISPLAYCONFIG_SOURCE_DEVICE_NAME source{};
  source.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME;
  source.header.size = sizeof(source);
  // NVIDIA's luid with source id 0 names DISPLAY3's source, which succeeds once the fault is
  // spent.
  source.header.adapterId.LowPart = 4660;
  EXPECT_EQ(DisplayConfigGetDeviceInfo(&source.header), ERROR_ACCESS_DENIED);
  DEVMODEW settings{};
  settings.dmSize = sizeof(settings);
  // Clearing the last error first shows that ERROR_ACCESS_DENIED was set by the failing call.
  SetLastError(0);
  EXPECT_FALSE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY3", ENUM_CURRENT_SETTINGS, &settings));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Each rule spoils one call only.
  EXPECT_EQ(GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &pathCount, &modeCount), ERROR_SUCCESS);
  EXPECT_EQ(DisplayConfigGetDeviceInfo(&source.header), ERROR_SUCCESS);
  EXPECT_TRUE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY3", ENUM_CURRENT_SETTINGS, &settings));
}

}  // namespace
