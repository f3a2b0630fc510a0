#include <gtest/gtest.h>

#include "sim/amd_gpus.h"
#include "sim/world.h"

namespace {

using Strings = std::vector<std::string>;

Strings Details(const std::string& device) {
  Strings out;
  for (const auto& c : sim::World::Get().TheRecorder().CallsOf(device)) out.push_back(c.call + " " + c.detail);
  return out;
}

TEST(AmdGpus, WithoutTheSectionNoLibraryIsInstalled) {
  ASSERT_EQ(sim::World::Get().LoadText("{}"), "");
  EXPECT_FALSE(sim::AmdGpus::Get().LibraryInstalled("atiadlxx.dll"));
  ASSERT_EQ(sim::World::Get().LoadText(R"({"amd": {"libraries": ["atiadlxy.dll"]}})"), "");
  EXPECT_FALSE(sim::AmdGpus::Get().LibraryInstalled("atiadlxx.dll"));
  EXPECT_TRUE(sim::AmdGpus::Get().LibraryInstalled("ATIADLXY.DLL"));
}

TEST(AmdGpus, DisplaysAreAddressedByAdapterAndLogicalIndex) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"amd": {"adapters": [
      {"index": 4, "displays": [{"name": "a"}, {"name": "b", "index": 7, "connector": "hdmi-a"}]}]}})"), "");
  auto& gpus = sim::AmdGpus::Get();
  ASSERT_NE(gpus.Display(4, 7), nullptr);
  EXPECT_EQ(gpus.Display(4, 7)->name, "b");
  EXPECT_EQ(gpus.Display(4, 7)->connector, 10);
  EXPECT_EQ(gpus.Display(4, 7)->link.GetWire(), sim::DisplayLink::Wire::Ddc);
  EXPECT_EQ(gpus.Display(4, 0)->link.GetWire(), sim::DisplayLink::Wire::DisplayPort);
  EXPECT_EQ(gpus.Display(4, 0)->logicalAdapterIndex, 4);
  EXPECT_EQ(gpus.Display(0, 0), nullptr);
}

TEST(DisplayLink, CarriesI2cOverAuxInSixteenBytePiecesWithMot) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"amd": {"adapters": [{"displays": [
      {"i2c": [{"address": "0x94", "registers": [{"at": "0x10", "bytes": "AA BB"}]}]}]}]}})"), "");
  sim::DisplayLink& link = sim::AmdGpus::Get().Display(0, 0)->link;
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

TEST(DisplayLink, NativeAccessIsDisplayPortOnlyAndAtMostSixteenBytes) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"amd": {"adapters": [{"displays": [
      {"sink_oui": "4B 56 4E"}, {"connector": "dvi-d"}]}]}})"), "");
  sim::DisplayLink& dp = sim::AmdGpus::Get().Display(0, 0)->link;
  std::uint8_t oui[3] = {};
  ASSERT_TRUE(dp.NativeRead(0x400, oui));
  EXPECT_EQ(oui[0], 0x4B);
  std::uint8_t big[17] = {};
  EXPECT_FALSE(dp.NativeRead(0, big));
  EXPECT_FALSE(dp.NativeRead(0, std::span(big, 0)));
  EXPECT_FALSE(sim::AmdGpus::Get().Display(0, 1)->link.NativeRead(0x400, oui));
}

struct Bad {
  const char* name;
  const char* json;
  const char* problem;
};

void PrintTo(const Bad& b, std::ostream* os) { *os << b.name; }

class BadAmdSections : public ::testing::TestWithParam<Bad> {};

TEST_P(BadAmdSections, AreRefusedWithTheMemberNamed) {
  EXPECT_EQ(sim::World::Get().LoadText(GetParam().json, "m.json"), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    AmdGpus, BadAmdSections,
    ::testing::Values(
        Bad{"UnknownConnector", R"({"amd": {"adapters": [{"displays": [{"connector": "scart"}]}]}})",
            "m.json: amd.adapters[0].displays[0]: connector: one of unknown, vga, dvi-d, dvi-i, hdmi-a, hdmi-b, "
            "displayport, edp, usb-c, or a number"},
        Bad{"ShortOui", R"({"amd": {"adapters": [{"displays": [{"sink_oui": "4B 56"}]}]}})",
            "m.json: amd.adapters[0].displays[0]: sink_oui: an OUI is three bytes"},
        Bad{"OddSlaveAddress", R"({"amd": {"adapters": [{"displays": [{"i2c": [{"address": "0x95"}]}]}]}})",
            "m.json: amd.adapters[0].displays[0].i2c[0]: address: an 8-bit write address (even, below 0x100)"},
        Bad{"UnknownDisplayMember", R"({"amd": {"adapters": [{"displays": [{"edid": "00"}]}]}})",
            "m.json: amd.adapters[0].displays[0].edid: unknown member"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
