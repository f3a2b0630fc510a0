/*
 * Tests the AMD view of the described displays and the driver libraries it implies. Each test
 * loads a machine through World::LoadText, then checks either the result or the error message.
 * AmdMachine wraps monitor JSON in a single AMD adapter, and Details turns the recorder's calls
 * for one device into "call detail" strings for comparison.
 */
#include <gtest/gtest.h>

#include "sim/amd_gpus.h"
#include "sim/drivers.h"
#include "sim/world.h"

namespace {

using Strings = std::vector<std::string>;

Strings Details(const std::string& device) {
  Strings out;
  for (const auto& c : sim::World::Get().TheRecorder().CallsOf(device)) out.push_back(c.call + " " + c.detail);
  return out;
}

// A machine with one AMD adapter whose outputs hold these monitors, one each.
std::string AmdMachine(const std::string& monitors, const std::string& more = "") {
  // The monitors text is spliced into the output's array and more into the top object, so more
  // must begin with a comma.
  return R"({"displays": {"adapters": [{"description": "AMD Radeon RX 7600", "outputs": [)" + monitors + "]}]}" + more +
         "}";
}

TEST(Drivers, AKindsDriverIsInstalledWithItsAdaptersUnlessTheSectionSaysOtherwise) {
  // An empty machine has no AMD adapter, so no AMD library is installed.
  ASSERT_EQ(sim::World::Get().LoadText("{}"), "");
  EXPECT_FALSE(sim::DriverLibraryInstalled("amd", "atiadlxx.dll"));
  ASSERT_EQ(sim::World::Get().LoadText(AmdMachine("")), "");
  // Library names are expected to match regardless of case.
  EXPECT_TRUE(sim::DriverLibraryInstalled("amd", "ATIADLXX.DLL"));
  EXPECT_TRUE(sim::DriverLibraryInstalled("amd", "atiadlxy.dll"));
  EXPECT_FALSE(sim::DriverLibraryInstalled("nvidia", "nvapi64.dll"));
  // A drivers entry replaces the kind's library list, here leaving only atiadlxy.dll. It also
  // installs a kind that has no adapter.
  ASSERT_EQ(sim::World::Get().LoadText(AmdMachine("", R"(, "drivers": {"amd": {"libraries": ["atiadlxy.dll"]},
                                                                      "intel": {}})")),
            "");
  EXPECT_FALSE(sim::DriverLibraryInstalled("amd", "atiadlxx.dll"));
  EXPECT_TRUE(sim::DriverLibraryInstalled("amd", "atiadlxy.dll"));
  EXPECT_TRUE(sim::DriverLibraryInstalled("intel", "ControlLib.dll"));  // named without an adapter
}

// Only the AMD adapter counts, and each of its two outputs becomes one AMD adapter entry, with
// that output's monitors as its displays.
TEST(AmdGpus, EachOutputIsAnAdapterAndEachOfItsMonitorsADisplay) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [
      {"description": "NVIDIA GeForce RTX 3060", "outputs": [{"monitors": [{"device_id": "N"}]}]},
      {"description": "AMD Radeon RX 7600", "pci": {"bus": 3}, "outputs": [
        {"monitors": [{"device_id": "A", "name": "a"}]},
        {"adl_index": 4, "monitors": [{"device_id": "B", "name": "b", "connector": "hdmi-a", "active": false},
                                      {"device_id": "C", "index": 7, "logical_adapter": 5, "attached": false}]}]}]}})"),
            "");
  const auto adapters = sim::AmdAdapters();
  ASSERT_EQ(adapters.size(), 2u);
  EXPECT_EQ(adapters[0].index, 0);
  // The AMD output comes after the NVIDIA one in the description and is expected to be named
  // DISPLAY2.
  EXPECT_EQ(adapters[0].displayName, "\\\\.\\DISPLAY2");
  EXPECT_EQ(adapters[0].name, "AMD Radeon RX 7600");
  EXPECT_EQ(adapters[0].bus, 3);
  EXPECT_EQ(adapters[0].vendorId, 0x1002);
  // Link names are amd/, then the adapter index, then the display index. Without adl_index the
  // index is 0, and a monitor without a connector gets DisplayPort.
  EXPECT_EQ(adapters[0].displays[0].link->Name(), "amd/0/0");
  EXPECT_EQ(adapters[0].displays[0].link->GetWire(), sim::DisplayLink::Wire::DisplayPort);
  EXPECT_EQ(adapters[1].index, 4);
  const auto& b = adapters[1].displays[0];
  EXPECT_EQ(b.name, "b");
  // Connector hdmi-a is expected as 10 and is carried over Ddc rather than AUX.
  EXPECT_EQ(b.connector, 10);
  EXPECT_EQ(b.link->GetWire(), sim::DisplayLink::Wire::Ddc);
  EXPECT_EQ(b.infoValue, 1);  // connected, not mapped
  // Without logical_adapter, the display takes its output's adl_index, 4; display c sets both its
  // own values.
  EXPECT_EQ(b.logicalAdapterIndex, 4);
  const auto& c = adapters[1].displays[1];
  EXPECT_EQ(c.logicalIndex, 7);
  EXPECT_EQ(c.logicalAdapterIndex, 5);
  EXPECT_EQ(c.infoValue, 2);
  EXPECT_EQ(c.link->Name(), "amd/4/7");
}

// An 18-byte write goes out as a 16-byte piece marked MOT followed by a 2-byte piece. The
// sub-address write before a read also carries MOT. The recorder shows addresses shifted right by
// one, 0x94 as 0x4A and 0x50 as 0x28, and logs a write to an address with no device as NACK.
TEST(DisplayLink, CarriesI2cOverAuxInSixteenBytePiecesWithMot) {
  ASSERT_EQ(sim::World::Get().LoadText(AmdMachine(R"({"monitors": [{"device_id": "A",
      "i2c": [{"address": "0x94", "registers": [{"at": "0x10", "bytes": "AA BB"}]}]}]})")), "");
  sim::DisplayLink& link = *sim::AmdAdapters()[0].displays[0].link;
  std::vector<std::uint8_t> write(18, 0x01);
  write[0] = 0x20;
  ASSERT_TRUE(link.I2c(0x94, write, {}));
  const std::uint8_t sub = 0x10;
  std::uint8_t read[2] = {};
  ASSERT_TRUE(link.I2c(0x95, std::span(&sub, 1), read));  // the read bit of the address is ignored
  EXPECT_EQ(read[0], 0xAA);
  EXPECT_EQ(read[1], 0xBB);
  EXPECT_FALSE(link.I2c(0x50, write, {}));
  EXPECT_EQ(Details("aux"), (Strings{"i2c-write amd/0/0 0x4A MOT 20 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01",
                                     "i2c-write amd/0/0 0x4A 01 01", "i2c-write amd/0/0 0x4A MOT 10",
                                     "i2c-read amd/0/0 0x4A AA BB", "i2c-write amd/0/0 0x28 NACK"}));
}

// NativeRead refuses more than sixteen bytes, refuses zero bytes, and refuses a dvi-d link. The
// sink_oui bytes are read at 0x400.
TEST(DisplayLink, NativeAccessIsDisplayPortOnlyAndAtMostSixteenBytes) {
  ASSERT_EQ(sim::World::Get().LoadText(AmdMachine(R"({"monitors": [{"device_id": "A", "sink_oui": "4B 56 4E"},
                                                                    {"device_id": "B", "connector": "dvi-d"}]})")),
            "");
  const auto displays = sim::AmdAdapters()[0].displays;
  std::uint8_t oui[3] = {};
  ASSERT_TRUE(displays[0].link->NativeRead(0x400, oui));
  EXPECT_EQ(oui[0], 0x4B);
  std::uint8_t big[17] = {};
  EXPECT_FALSE(displays[0].link->NativeRead(0, big));
  EXPECT_FALSE(displays[0].link->NativeRead(0, std::span(big, 0)));
  EXPECT_FALSE(displays[1].link->NativeRead(0x400, oui));
}

// One bad monitor case: its test name, the monitor JSON, and the exact error LoadText must return.
struct Bad {
  const char* name;
  const char* monitor;
  const char* problem;
};

// Lets gtest print only the case name.
void PrintTo(const Bad& b, std::ostream* os) { *os << b.name; }

class BadAmdMonitors : public ::testing::TestWithParam<Bad> {};

TEST_P(BadAmdMonitors, AreRefusedWithTheMemberNamed) {
  // Every expected message starts with the source name m.json, followed by the dotted path to the
  // faulty member.
  EXPECT_EQ(sim::World::Get().LoadText(AmdMachine(std::string(R"({"monitors": [)") + GetParam().monitor + "]}"), "m.json"),
            GetParam().problem);
}

// Errors about a list entry name that entry's index, while whole-member checks such as the
// four-entry limit name the monitor.
INSTANTIATE_TEST_SUITE_P(
    AmdGpus, BadAmdMonitors,
    ::testing::Values(
        Bad{"UnknownConnector", R"({"device_id": "A", "connector": "scart"})",
            "m.json: displays.adapters[0].outputs[0].monitors[0]: connector: one of unknown, vga, dvi-d, dvi-i, "
            "hdmi-a, hdmi-b, displayport, edp, usb-c, mipi-dsi, or a number"},
        Bad{"UnknownConnectorEntry", R"({"device_id": "A", "connector_entries": ["displayport", "scart"]})",
            "m.json: displays.adapters[0].outputs[0].monitors[0].connector_entries[1]: connector: one of unknown, vga, "
            "dvi-d, dvi-i, hdmi-a, hdmi-b, displayport, edp, usb-c, mipi-dsi, or a number"},
        Bad{"FiveConnectorEntries", R"({"device_id": "A", "connector_entries": [15, 15, 15, 15, 10]})",
            "m.json: displays.adapters[0].outputs[0].monitors[0]: connector_entries: at most 4"},
        Bad{"ShortOui", R"({"device_id": "A", "sink_oui": "4B 56"})",
            "m.json: displays.adapters[0].outputs[0].monitors[0]: sink_oui: an OUI is three bytes"},
        Bad{"OddSlaveAddress", R"({"device_id": "A", "i2c": [{"address": "0x95"}]})",
            "m.json: displays.adapters[0].outputs[0].monitors[0].i2c[0]: address: an 8-bit write address (even, below "
            "0x100)"},
        Bad{"UnknownMonitorMember", R"({"device_id": "A", "scaler": "00"})",
            "m.json: displays.adapters[0].outputs[0].monitors[0].scaler: unknown member"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
