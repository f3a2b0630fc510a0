// All display paths, the target name and advanced colour (HDR) of the
// display configuration, over a simulated display tree.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display_config_query.h"
#include "sim/displays.h"
#include "sim/world.h"

namespace {

// An EDID block whose monitor-name descriptor holds `name`.
std::string EdidNamed(const std::string& name) {
  // The block is 128 bytes. After the fixed 8-byte EDID header, the first descriptor at byte 54 is
  // tagged 0xFC for a monitor name.
  std::vector<unsigned char> bytes(128, 0);
  const unsigned char header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::copy(std::begin(header), std::end(header), bytes.begin());
  bytes[54 + 3] = 0xFC;
  // The name ends with a newline and is padded with spaces to 13 bytes: "HDR 27" becomes "HDR
  // 27\n" and six spaces. Longer names are cut short.
  std::string text = name + "\n";
  text.resize(13, ' ');
  std::copy(text.begin(), text.end(), bytes.begin() + 54 + 5);
  std::string hex;
  for (unsigned char b : bytes) {
    // Each byte prints as "XX " in three characters plus the terminator, so all 128 bytes give 384
    // characters.
    char two[4];
    std::snprintf(two, sizeof(two), "%02X ", b);
    hex += two;
  }
  return hex;
}

// Adapter 0x1000: its first output mirrored onto two monitors (the first
// offers HDR), its second with a connected monitor it does not drive and one
// that is unplugged. Adapter 0x1001: one monitor with HDR on.
std::string Machine() {
  // Targets count up from 0x100 per adapter in monitor order across outputs, so DDD0004, the
  // unplugged monitor, is 0x103 on adapter 0x1000. Each output is a source, numbered from 0.
  return R"({"displays": {"adapters": [
  {"description": "NVIDIA RTX", "outputs": [
    {"monitors": [{"device_id": "MONITOR\\AAA0001\\{g}\\1", "hdr": {"supported": true}, "edid": ")" +
         EdidNamed("HDR 27") + R"("},
                  {"device_id": "MONITOR\\BBB0002\\{g}\\2"}]},
    {"monitors": [{"device_id": "MONITOR\\CCC0003\\{g}\\3", "active": false},
                  {"device_id": "MONITOR\\DDD0004\\{g}\\4", "active": false, "attached": false}]}]},
  {"description": "Intel UHD", "outputs": [
    {"monitors": [{"device_id": "MONITOR\\EEE0005\\{g}\\5", "hdr": {"supported": true, "enabled": true}}]}]}]}})";
}

class AdvancedColor : public ::testing::Test {
 protected:
  // LoadText answers with an empty string when the machine description loads without error.
  void SetUp() override { ASSERT_EQ(sim::World::Get().LoadText(Machine()), ""); }
};

struct PathEnds {
  UINT32 adapter, source, target, flags;
  friend bool operator==(const PathEnds&, const PathEnds&) = default;
};

// gtest uses this to print a failing PathEnds in hex, so adapter and target ids read as they are
// written in the expectations.
void PrintTo(const PathEnds& p, std::ostream* os) {
  *os << std::hex << "{0x" << p.adapter << " source " << p.source << " target 0x" << p.target << " flags " << p.flags
      << "}";
}

TEST_F(AdvancedColor, AllPathsAreTheActiveOnesThenEveryOtherPairingOfSourceAndConnectedTarget) {
  const test::DisplayConfig active = test::QueryDisplayConfigOf(QDC_ONLY_ACTIVE_PATHS);
  const test::DisplayConfig all = test::QueryDisplayConfigOf(QDC_ALL_PATHS);
  std::vector<PathEnds> ends;
  for (const auto& path : all.paths) {
    EXPECT_EQ(path.sourceInfo.adapterId.LowPart, path.targetInfo.adapterId.LowPart);
    ends.push_back({path.sourceInfo.adapterId.LowPart, path.sourceInfo.id, path.targetInfo.id, path.flags});
  }
  // The three active paths come first with flag 1: the two mirrored targets of source 0, then
  // adapter 0x1001. After them come the inactive pairings of each source with each connected
  // target. The unplugged 0x103 never appears.
  EXPECT_EQ(ends, (std::vector<PathEnds>{{0x1000, 0, 0x100, 1}, {0x1000, 0, 0x101, 1}, {0x1001, 0, 0x100, 1},
                                         {0x1000, 0, 0x102, 0}, {0x1000, 1, 0x100, 0}, {0x1000, 1, 0x101, 0},
                                         {0x1000, 1, 0x102, 0}}));
  ASSERT_EQ(active.paths.size(), 3u);
  // QDC_ALL_PATHS starts with exactly the active list, byte for byte.
  for (std::size_t i = 0; i < active.paths.size(); ++i)
    EXPECT_EQ(std::memcmp(&active.paths[i], &all.paths[i], sizeof(DISPLAYCONFIG_PATH_INFO)), 0) << i;
  for (std::size_t i = active.paths.size(); i < all.paths.size(); ++i) {
    EXPECT_EQ(all.paths[i].sourceInfo.modeInfoIdx, DISPLAYCONFIG_PATH_MODE_IDX_INVALID);
    EXPECT_EQ(all.paths[i].targetInfo.modeInfoIdx, DISPLAYCONFIG_PATH_MODE_IDX_INVALID);
  }
  // Inactive paths add no modes, so both mode lists have to match.
  ASSERT_EQ(all.modes.size(), active.modes.size());
  EXPECT_EQ(std::memcmp(all.modes.data(), active.modes.data(), all.modes.size() * sizeof(DISPLAYCONFIG_MODE_INFO)), 0);
}

TEST_F(AdvancedColor, OtherPathListsAreNotSimulated) {
  UINT32 pathCount = 0, modeCount = 0;
  // A database query and a combination of flags are each refused instead of being treated as one
  // of the simulated lists.
  EXPECT_EQ(GetDisplayConfigBufferSizes(QDC_DATABASE_CURRENT, &pathCount, &modeCount), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(GetDisplayConfigBufferSizes(QDC_ALL_PATHS | QDC_ONLY_ACTIVE_PATHS, &pathCount, &modeCount),
            ERROR_NOT_SUPPORTED);
}

template <typename Record>
Record Request(DISPLAYCONFIG_DEVICE_INFO_TYPE type, UINT32 adapter, UINT32 target) {
  Record record{};
  record.header.type = type;
  record.header.size = sizeof(Record);
  record.header.adapterId.LowPart = adapter;
  record.header.id = target;
  return record;
}

TEST_F(AdvancedColor, TargetNamesComeFromTheEdid) {
  auto named = Request<DISPLAYCONFIG_TARGET_DEVICE_NAME>(DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME, 0x1000, 0x100);
  // Seeding the path with 'x' shows that the call clears the parts it does not fill.
  named.monitorDevicePath[0] = L'x';  // what the call does not fill is emptied
  ASSERT_EQ(DisplayConfigGetDeviceInfo(&named.header), ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(named.monitorFriendlyDeviceName), L"HDR 27");
  EXPECT_EQ(named.flags.friendlyNameFromEdid, 1u);
  EXPECT_EQ(named.outputTechnology, DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EXTERNAL);
  EXPECT_EQ(named.monitorDevicePath[0], L'\0');
  EXPECT_EQ(named.header.size, sizeof(DISPLAYCONFIG_TARGET_DEVICE_NAME));

  // This monitor has no EDID, so it has no friendly name and no name flags.
  auto plain = Request<DISPLAYCONFIG_TARGET_DEVICE_NAME>(DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME, 0x1000, 0x101);
  ASSERT_EQ(DisplayConfigGetDeviceInfo(&plain.header), ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(plain.monitorFriendlyDeviceName), L"");
  EXPECT_EQ(plain.flags.value, 0u);
}

struct InfoOf {
  UINT32 adapter, target;
  UINT32 value;  // the bits as the record holds them
  UINT32 bitsPerColorChannel;
};

TEST_F(AdvancedColor, InfoTellsWhetherItIsOfferedAndOn) {
  // Bit 0 means advanced colour is offered and bit 1 means it is on. A target with HDR switched on
  // reports 10 bits per channel and every other target reports 8.
  for (const InfoOf& c : {InfoOf{0x1000, 0x100, 0x1, 8}, InfoOf{0x1000, 0x101, 0x0, 8},
                          InfoOf{0x1000, 0x102, 0x0, 8},  // connected, not driven
                          InfoOf{0x1001, 0x100, 0x3, 10}}) {
    auto info = Request<DISPLAYCONFIG_GET_ADVANCED_COLOR_INFO>(DISPLAYCONFIG_DEVICE_INFO_GET_ADVANCED_COLOR_INFO,
                                                               c.adapter, c.target);
    info.reserved = 5;
    ASSERT_EQ(DisplayConfigGetDeviceInfo(&info.header), ERROR_SUCCESS) << c.target;
    EXPECT_EQ(info.value, c.value) << c.target;
    EXPECT_EQ(info.colorEncoding, DISPLAYCONFIG_COLOR_ENCODING_RGB);
    EXPECT_EQ(info.bitsPerColorChannel, c.bitsPerColorChannel);
  }
}

TEST_F(AdvancedColor, RecordSizesAreWindowsOnes) {
  EXPECT_EQ(sizeof(DISPLAYCONFIG_GET_ADVANCED_COLOR_INFO), 32u);
  EXPECT_EQ(sizeof(DISPLAYCONFIG_SET_ADVANCED_COLOR_STATE), 24u);
  // 420 bytes where a WCHAR has 16 bits.
  EXPECT_EQ(sizeof(DISPLAYCONFIG_TARGET_DEVICE_NAME), 36 + 192 * sizeof(WCHAR));
}

struct BadRequest {
  const char* name;
  DISPLAYCONFIG_DEVICE_INFO_TYPE type;
  UINT32 size;  // 0: the record's own
  UINT32 adapter, target;
  LONG result;
};

void PrintTo(const BadRequest& r, std::ostream* os) { *os << r.name; }

class BadRequests : public AdvancedColor, public ::testing::WithParamInterface<BadRequest> {};

// The largest record holds any of them.
TEST_P(BadRequests, AreRefusedAsWindowsRefusesThem) {
  const BadRequest& c = GetParam();
  // The target-name record is the largest of the three, so it can serve as the buffer for every
  // request. A size of 0 is replaced by the real size of the record for that type.
  DISPLAYCONFIG_TARGET_DEVICE_NAME record{};
  record.header = {c.type, c.size, {c.adapter, 0}, c.target};
  if (c.size == 0)
    record.header.size = c.type == DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME ? sizeof(DISPLAYCONFIG_TARGET_DEVICE_NAME)
                         : c.type == DISPLAYCONFIG_DEVICE_INFO_GET_ADVANCED_COLOR_INFO
                             ? sizeof(DISPLAYCONFIG_GET_ADVANCED_COLOR_INFO)
                             : sizeof(DISPLAYCONFIG_SET_ADVANCED_COLOR_STATE);
  const bool set = c.type == DISPLAYCONFIG_DEVICE_INFO_SET_ADVANCED_COLOR_STATE;
  // Only the set type goes through DisplayConfigSetDeviceInfo; every other type is a get.
  EXPECT_EQ(set ? DisplayConfigSetDeviceInfo(&record.header) : DisplayConfigGetDeviceInfo(&record.header), c.result);
}

// The targets 0x200 and 0x103 are unknown or unplugged, and 0x2000 is not an adapter. Adapter
// 0x1001 has no target 0x101, and BBB0002 at 0x101 has no HDR, so setting it is not supported.
// Another set type is not supported even when its size is right.
INSTANTIATE_TEST_SUITE_P(
    Layer, BadRequests,
    ::testing::Values(
        BadRequest{"NameOfWrongSize", DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME, 32, 0x1000, 0x100,
                   ERROR_INVALID_PARAMETER},
        BadRequest{"NameOfUnknownTarget", DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME, 0, 0x1000, 0x200,
                   ERROR_INVALID_PARAMETER},
        BadRequest{"NameOfUnpluggedTarget", DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME, 0, 0x1000, 0x103,
                   ERROR_INVALID_PARAMETER},
        BadRequest{"InfoOfWrongSize", DISPLAYCONFIG_DEVICE_INFO_GET_ADVANCED_COLOR_INFO, 24, 0x1000, 0x100,
                   ERROR_INVALID_PARAMETER},
        BadRequest{"InfoOnUnknownAdapter", DISPLAYCONFIG_DEVICE_INFO_GET_ADVANCED_COLOR_INFO, 0, 0x2000, 0x100,
                   ERROR_INVALID_PARAMETER},
        BadRequest{"StateOfWrongSize", DISPLAYCONFIG_DEVICE_INFO_SET_ADVANCED_COLOR_STATE, 32, 0x1000, 0x100,
                   ERROR_INVALID_PARAMETER},
        BadRequest{"StateOfUnknownTarget", DISPLAYCONFIG_DEVICE_INFO_SET_ADVANCED_COLOR_STATE, 0, 0x1001, 0x101,
                   ERROR_INVALID_PARAMETER},
        BadRequest{"StateWithoutHdr", DISPLAYCONFIG_DEVICE_INFO_SET_ADVANCED_COLOR_STATE, 0, 0x1000, 0x101,
                   ERROR_NOT_SUPPORTED},
        BadRequest{"OtherSetting", DISPLAYCONFIG_DEVICE_INFO_SET_TARGET_PERSISTENCE, 24, 0x1000, 0x100,
                   ERROR_NOT_SUPPORTED}),
    [](const auto& info) { return std::string(info.param.name); });

bool Enabled(std::size_t adapter, std::size_t output, std::size_t monitor) {
  // This reads the simulated tree directly, by position: adapter, then output, then monitor.
  return sim::Displays::Get().Adapters()[adapter].outputs[output].monitors[monitor].hdrEnabled;
}

std::vector<std::string> SetCalls() {
  std::vector<std::string> calls;
  // Each call on device "display" becomes its call name and detail joined by a space, the form
  // used in the expectations.
  for (const auto& c : sim::World::Get().TheRecorder().CallsOf("display")) calls.push_back(c.call + " " + c.detail);
  return calls;
}

TEST_F(AdvancedColor, SettingTheStateSwitchesTheDisplayAndIsRecorded) {
  sim::World::Get().TheRecorder().Clear();
  auto on = Request<DISPLAYCONFIG_SET_ADVANCED_COLOR_STATE>(DISPLAYCONFIG_DEVICE_INFO_SET_ADVANCED_COLOR_STATE,
                                                            0x1000, 0x100);
  on.enableAdvancedColor = 1;
  EXPECT_EQ(DisplayConfigSetDeviceInfo(&on.header), ERROR_SUCCESS);
  EXPECT_TRUE(Enabled(0, 0, 0));
  // No enable field is set on this request, so it stays 0 from Request's zeroing and switches the
  // HDR monitor of 0x1001 off.
  auto off = Request<DISPLAYCONFIG_SET_ADVANCED_COLOR_STATE>(DISPLAYCONFIG_DEVICE_INFO_SET_ADVANCED_COLOR_STATE,
                                                             0x1001, 0x100);
  EXPECT_EQ(DisplayConfigSetDeviceInfo(&off.header), ERROR_SUCCESS);
  EXPECT_FALSE(Enabled(1, 0, 0));
  auto refused = Request<DISPLAYCONFIG_SET_ADVANCED_COLOR_STATE>(DISPLAYCONFIG_DEVICE_INFO_SET_ADVANCED_COLOR_STATE,
                                                                 0x1000, 0x101);
  refused.enableAdvancedColor = 1;
  EXPECT_EQ(DisplayConfigSetDeviceInfo(&refused.header), ERROR_NOT_SUPPORTED);
  EXPECT_FALSE(Enabled(0, 0, 1));
  // The refused set is still recorded as the third call, although its monitor stays off.
  EXPECT_EQ(SetCalls(), (std::vector<std::string>{"set_advanced_color adapter 0x1000 target 0x100 enable 1",
                                                  "set_advanced_color adapter 0x1001 target 0x100 enable 0",
                                                  "set_advanced_color adapter 0x1000 target 0x101 enable 1"}));
}

TEST_F(AdvancedColor, FaultsTurnIntoTheErrorCodesOfTheirEffect) {
  auto machine = nlohmann::json::parse(Machine());
  // An effect of "5" comes back as ERROR_ACCESS_DENIED and "1" as ERROR_INVALID_FUNCTION, and
  // without an effect the call gets ERROR_GEN_FAILURE. With times 1, only the first call fails.
  machine["faults"] = nlohmann::json::parse(R"([{"at": "display.target_name", "times": 1, "effect": "5"},
                                                 {"at": "display.advanced_color", "times": 1},
                                                 {"at": "display.set_advanced_color", "times": 1, "effect": "1"}])");
  // Loading the machine again replaces the one that SetUp loaded, this time with its faults.
  ASSERT_EQ(sim::World::Get().LoadText(machine.dump()), "");
  sim::World::Get().TheRecorder().Clear();
  auto name = Request<DISPLAYCONFIG_TARGET_DEVICE_NAME>(DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME, 0x1000, 0x100);
  EXPECT_EQ(DisplayConfigGetDeviceInfo(&name.header), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DisplayConfigGetDeviceInfo(&name.header), ERROR_SUCCESS);
  auto info = Request<DISPLAYCONFIG_GET_ADVANCED_COLOR_INFO>(DISPLAYCONFIG_DEVICE_INFO_GET_ADVANCED_COLOR_INFO,
                                                             0x1000, 0x100);
  EXPECT_EQ(DisplayConfigGetDeviceInfo(&info.header), ERROR_GEN_FAILURE);
  EXPECT_EQ(DisplayConfigGetDeviceInfo(&info.header), ERROR_SUCCESS);
  auto state = Request<DISPLAYCONFIG_SET_ADVANCED_COLOR_STATE>(DISPLAYCONFIG_DEVICE_INFO_SET_ADVANCED_COLOR_STATE,
                                                               0x1000, 0x100);
  state.enableAdvancedColor = 1;
  EXPECT_EQ(DisplayConfigSetDeviceInfo(&state.header), ERROR_INVALID_FUNCTION);
  EXPECT_FALSE(Enabled(0, 0, 0));
  EXPECT_TRUE(SetCalls().empty());  // a spoilt call reaches no display
}

}  // namespace
