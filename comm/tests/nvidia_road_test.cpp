// A host loads each plug-in by name and talks to the scaler behind NVIDIA
// graphics: the display walks, the candidate test, I2C on the DDC lines and
// over the AUX channel, native DPCD access and the frame's current read,
// byte for byte as they reach the simulated NVAPI and bus.
#include <gtest/gtest.h>

#include "comm/result_codes.h"
#include "comm_test.h"
#include "sim/world.h"

namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

// The display-id walk addresses the display by its display id.
constexpr const char* kFirstDisplay = "gpu 256 mask 4097";

// Most tests here detect against this machine, and kFirstDisplay is how its one display appears in
// the NvAPI_I2CWrite and NvAPI_I2CRead records.
std::string OneNvidiaScaler() { return test::Machine({test::NvidiaAdapter({test::ScalerDisplay("KVN Q27")})}); }

// Detected points a plug-in at the one-scaler machine, with any extra settings appended, before
// the test's own calls.
class NvidiaRoad : public test::BothPlugins {
 protected:
  void Detected(test::Plugin& plugin, const std::string& settings = "") {
    BothPlugins::Detected(plugin, OneNvidiaScaler(), settings);
  }
};

// After detection DpcdLink stores "3" as its graphics type for NVIDIA, where AMD gives "2" further
// down.
TEST_F(NvidiaRoad, DpcdLinkFindsTheDisplayPortScalerAndWritesOnTheDdcLines) {
  Detected(dpcd_);
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_GraphicsType"], "3");
  auto data = test::Counting(4, 1);
  // The sub-address and the four data bytes travel together in one DDC write, so the register size
  // is 1 + 4 = 5. On the bus the 8-bit address 0x94 appears as the 7-bit address 0x4A.
  ASSERT_EQ(dpcd_.I2CWrite(0x94, 0x10, 4, data.data()), COMM_OK);
  EXPECT_EQ(test::Recorded("nvapi", "NvAPI_I2CWrite"),
            Strings{std::string(kFirstDisplay) + " ddc 1 address 0x94 register size 5 speed 65535 data 10 01 02 03 04"});
  EXPECT_EQ(test::Recorded("aux", "i2c-write"), Strings{"nvidia/0/0 0x4A 10 01 02 03 04"});
}

// A read first writes the sub-address alone (register size 1), then reads at 0x95, the read form
// of 0x94. The read is a single NvAPI_I2CRead of all 20 bytes, not split into pieces.
TEST_F(NvidiaRoad, ReadsWriteTheSubAddressThenReadAtTheReadAddress) {
  Detected(dpcd_);
  auto data = test::Counting(20, 0x40);
  ASSERT_EQ(dpcd_.I2CWrite(0x94, 0x10, 20, data.data()), COMM_OK);
  test::ForgetRecorded();
  std::vector<BYTE> back(20);
  ASSERT_EQ(dpcd_.I2CRead(0x94, 0x10, 20, back.data()), COMM_OK);
  EXPECT_EQ(back, data);
  EXPECT_EQ(test::Recorded("nvapi", "NvAPI_I2CWrite"),
            Strings{std::string(kFirstDisplay) + " ddc 1 address 0x94 register size 1 speed 65535 data 10"});
  EXPECT_EQ(test::Recorded("nvapi", "NvAPI_I2CRead"),
            Strings{std::string(kFirstDisplay) + " ddc 1 address 0x95 register size 20 speed 65535"});

  // The frame's current read: the read address, no register, the caller's length.
  test::ForgetRecorded();
  // The current read skips the sub-address write, so the only record is the read at 0x95 with the
  // caller's length of 2.
  BYTE two[2] = {};
  ASSERT_EQ(dpcd_.I2CCurrentRead(0x94, 2, two), COMM_OK);
  EXPECT_EQ(test::Recorded("nvapi", "NvAPI_I2CRead"),
            Strings{std::string(kFirstDisplay) + " ddc 1 address 0x95 register size 2 speed 65535"});
}

// Both sub-address bytes lead the data, high byte first: 0x12, 0x34, then the three data bytes,
// giving register size 2 + 3 = 5. I2C2SubRead writes only the two sub-address bytes before its
// read.
TEST_F(NvidiaRoad, WordTransfersCarryTheSubAddressHighByteFirst) {
  Use(test::Machine({test::NvidiaAdapter({test::WithWordAddressedSlave(test::ScalerDisplay("KVN Q27"))})}));
  ASSERT_EQ(dpcd_.InitialDev(), COMM_OK);
  test::ForgetRecorded();
  BYTE word[3] = {0xAA, 0xBB, 0xCC};
  ASSERT_EQ(dpcd_.I2CWordWrite(0x96, 0x1234, 3, word), COMM_OK);
  BYTE back[3] = {};
  ASSERT_EQ(dpcd_.I2C2SubRead(0x96, 0x12, 0x34, 3, back), COMM_OK);
  EXPECT_EQ(test::Hex({back, back + 3}), "AA BB CC");
  EXPECT_EQ(test::Recorded("nvapi", "NvAPI_I2CWrite"),
            (Strings{std::string(kFirstDisplay) + " ddc 1 address 0x96 register size 5 speed 65535 data 12 34 AA BB CC",
                     std::string(kFirstDisplay) + " ddc 1 address 0x96 register size 2 speed 65535 data 12 34"}));
}

// Native DPCD access goes over the AUX channel, addressed by display handle 0x8001 and output
// 4097, not over the DDC lines. The op field is 1 for a read and 0 for a write.
TEST_F(NvidiaRoad, NativeAccessGoesInAuxRequestsOfSixteenBytes) {
  Use(OneNvidiaScaler());
  ASSERT_EQ(dpcd_.InitialDev(), COMM_OK);
  test::ForgetRecorded();
  BYTE oui[3] = {};
  ASSERT_EQ(dpcd_.NativeRead(0x400, 3, oui), COMM_OK);
  EXPECT_EQ(test::Hex({oui, oui + 3}), test::kMakerOui);
  auto bytes = test::Counting(16, 0x20);
  // All sixteen bytes fit in one AUX request, so the bus sees a single native write at 0x00300.
  ASSERT_EQ(dpcd_.NativeWrite(0x300, 16, bytes.data()), COMM_OK);
  EXPECT_EQ(test::Recorded("nvapi", "NvAPI_DP_AuxChannelControl"),
            (Strings{"display 0x8001 output 4097 op 1 address 0x400 size 3 reserved 0",
                     "display 0x8001 output 4097 op 0 address 0x300 size 15 reserved 0 data " + test::Hex(bytes)}));
  EXPECT_EQ(test::Recorded("aux", "native-write"), Strings{"nvidia/0/0 0x00300 " + test::Hex(bytes)});
}

// With IIC AUX access, a 15-byte write is one op-2 request carrying the sub-address and data. A
// 20-byte read is an op-2 request that writes only the sub-address, followed by op-3 reads of 16
// and then 4 bytes.
TEST_F(NvidiaRoad, IicAuxAccessSendsTheMessageInAuxRequestsAndWordWritesStayOnDdc) {
  Detected(dpcd_, "[DpcdLink]\nAUX_NvidiaIICAuxAccess=1\n");
  auto data = test::Counting(15, 1);
  ASSERT_EQ(dpcd_.I2CWrite(0x94, 0x10, 15, data.data()), COMM_OK);
  std::vector<BYTE> back(20);
  ASSERT_EQ(dpcd_.I2CRead(0x94, 0x10, 20, back.data()), COMM_OK);
  EXPECT_EQ(std::vector<BYTE>(back.begin(), back.begin() + 15), data);
  EXPECT_EQ(test::Recorded("nvapi", "NvAPI_DP_AuxChannelControl"),
            (Strings{"display 0x8001 output 4097 op 2 address 0x94 size 15 reserved 0 data 10 " + test::Hex(data),
                     "display 0x8001 output 4097 op 2 address 0x94 size 0 reserved 0 data 10",
                     "display 0x8001 output 4097 op 3 address 0x94 size 16 reserved 0",
                     "display 0x8001 output 4097 op 3 address 0x94 size 4 reserved 0"}));
  // No part of these transfers touches the DDC write path.
  EXPECT_TRUE(test::Recorded("nvapi", "NvAPI_I2CWrite").empty());

  BYTE word[1] = {0x5A};
  // Word writes keep using NvAPI_I2CWrite even with IIC AUX access on, so exactly one DDC write is
  // recorded.
  ASSERT_EQ(dpcd_.I2CWordWrite(0x94, 0x0012, 1, word), COMM_OK);
  EXPECT_EQ(test::Recorded("nvapi", "NvAPI_I2CWrite").size(), 1u);
}

// Each AUX call is one I2C transaction: a write of more than one request
// would land its later bytes at another register, so it is refused whole.
TEST_F(NvidiaRoad, IicAuxAccessRefusesAWriteThatOneRequestCannotCarry) {
  Detected(dpcd_, "[DpcdLink]\nAUX_NvidiaIICAuxAccess=1\n");
  // Sixteen data bytes plus the sub-address do not fit one request, so the write is refused before
  // anything reaches the bus.
  auto data = test::Counting(16, 1);
  EXPECT_EQ(dpcd_.I2CWrite(0x94, 0x10, 16, data.data()), ERR_AUX_WRITE);
  EXPECT_TRUE(test::Recorded("aux", "i2c-write").empty());
  // None of the 16 bytes is in the registers from the sub-address on.
  std::vector<BYTE> back(17, 0xEE);
  // The 17 bytes read back are all zero, which shows no byte of the refused write was stored.
  ASSERT_EQ(dpcd_.I2CRead(0x94, 0x10, 17, back.data()), COMM_OK);
  EXPECT_EQ(test::Hex(back), test::Hex(std::vector<BYTE>(17, 0)));
}

// With MST support the walk addresses the display by mask 1, not 4097. Register size 2 is the
// sub-address 0x01 followed by the value 0x11.
TEST_F(NvidiaRoad, TheMstWalkFindsTheDisplayByItsHandleAndOutputId) {
  Detected(dpcd_, "[DpcdLink]\nAUX_NvidiaMSTSupport=1\n");
  BYTE value = 0x11;
  ASSERT_EQ(dpcd_.I2CWriteByte(0x94, 0x01, value), COMM_OK);
  EXPECT_EQ(test::Recorded("nvapi", "NvAPI_I2CWrite"),
            Strings{"gpu 256 mask 1 ddc 1 address 0x94 register size 2 speed 65535 data 01 11"});
}

// The HDMI display and the silent scaler are dropped, leaving DISPLAY3 and DISPLAY4 listed from
// index 0.
TEST_F(NvidiaRoad, DpcdLinkKeepsOnlyDisplayPortDisplaysWhoseScalerAnswers) {
  Use(test::Machine({test::NvidiaAdapter({test::On("hdmi-a", test::ScalerDisplay("KVN Hdmi")),
                                          test::ScalerDisplay("KVN Silent", {}), test::ScalerDisplay("KVN Q27"),
                                          test::ScalerDisplay("KVN Second", {0x64})})}));
  EXPECT_EQ(dpcd_.GetDeviceCount(), 2);
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_DetectedDeviceInfo_0"], "Device Name:\\\\.\\DISPLAY3, Output ID:4099");
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_DetectedDeviceInfo_1"], "Device Name:\\\\.\\DISPLAY4, Output ID:4100");
  settings_.Write("[DpcdLink]\nAUX_StopIsp=1\n");
  // With AUX_StopIsp=1 and two candidates, detection refuses to choose between them.
  EXPECT_EQ(dpcd_.InitialDev(), ERR_COMM_MULTI_DEVICE);
}

// The last two displays list several connector entries; only thirdHdmi includes an hdmi-a entry,
// in third place.
TEST_F(NvidiaRoad, DdcLinkKeepsEveryDisplayAndWithOnlyDetectHdmiOnlyHdmiOnes) {
  json fourDp = test::ScalerDisplay("KVN Four Dp");
  fourDp["connector_entries"] = {"displayport", "displayport", "displayport", "displayport"};
  json thirdHdmi = test::ScalerDisplay("KVN Third Hdmi");
  thirdHdmi["connector_entries"] = {"displayport", "dvi-d", "hdmi-a", "displayport"};
  const std::string machine = test::Machine({test::NvidiaAdapter(
      {test::ScalerDisplay("KVN Dp"), test::On("hdmi-a", test::ScalerDisplay("KVN Hdmi")), fourDp, thirdHdmi})});
  Use(machine);
  EXPECT_EQ(ddc_.GetDeviceCount(), 4);
  Use(machine, "[DdcLink]\nGFX_OnlyDetectHDMI=1\nGFX_MultiMonitorSel=1\n");
  // OnlyDetectHDMI keeps just the two displays with an HDMI entry, the second and the fourth.
  ASSERT_EQ(ddc_.GetDeviceCount(), 2);
  EXPECT_EQ(settings_.Section("DdcLink")["GFX_DetectedDeviceInfo_0"], "Device Name:\\\\.\\DISPLAY2, Output ID:2");
  EXPECT_EQ(settings_.Section("DdcLink")["GFX_DetectedDeviceInfo_1"], "Device Name:\\\\.\\DISPLAY4, Output ID:8");
}

// The multi-monitor mode 0 takes the first display the plug-in looks at
// (DpcdLink: the first on DisplayPort) without a probe, keeps no candidate
// and writes no detected-device keys.
TEST_F(NvidiaRoad, ModeZeroTakesTheFirstDisplayUnprobed) {
  // The silent scaler is the first DisplayPort display, so DpcdLink in mode 0 lands on a scaler
  // that never answered a probe.
  const std::string machine =
      test::Machine({test::NvidiaAdapter({test::On("hdmi-a", test::ScalerDisplay("KVN Hdmi")),
                                          test::ScalerDisplay("KVN Silent", {}), test::ScalerDisplay("KVN Q27")})});
  struct Row {
    test::Plugin& plugin;
    std::string section;
    std::string settings;
    std::string reached;  // the display of the next transfer
  };
  // DpcdLink lands on mask 4098, the silent DisplayPort display, while DdcLink lands on mask 1,
  // the HDMI display it reaches first.
  for (const Row& row : {Row{dpcd_, "DpcdLink", "AUX_MutiMonitorSelect=0\n", "gpu 256 mask 4098 "},
                         Row{ddc_, "DdcLink", "GFX_MultiMonitorSel=0\n", "gpu 256 mask 1 "}}) {
    Use(machine, "[" + row.section + "]\n" + row.settings);
    test::ForgetRecorded();
    ASSERT_EQ(row.plugin.InitialDev(), COMM_OK) << row.section;
    // Detection in mode 0 issues no probe reads over either DDC or AUX.
    EXPECT_TRUE(test::Recorded("nvapi", "NvAPI_I2CRead").empty()) << row.section;
    EXPECT_TRUE(test::Recorded("nvapi", "NvAPI_DP_AuxChannelControl").empty()) << row.section;
    const auto saved = settings_.Section(row.section);
    EXPECT_EQ(saved.at(row.section == "DpcdLink" ? "AUX_DetectedDeviceCount" : "GFX_DetectedDeviceCount"), "0");
    EXPECT_EQ(saved.count(row.section == "DpcdLink" ? "AUX_DetectedDeviceInfo_0" : "GFX_DetectedDeviceInfo_0"), 0u);
    test::ForgetRecorded();
    // The result is not checked; only the display the write was sent to matters.
    row.plugin.I2CWriteByte(0x94, 0x00, 0);
    const auto writes = test::Recorded("nvapi", "NvAPI_I2CWrite");
    ASSERT_FALSE(writes.empty()) << row.section;
    EXPECT_TRUE(writes.front().starts_with(row.reached)) << writes.front();
  }
}

// NVIDIA has nothing to release; the next transfer detects again.
TEST_F(NvidiaRoad, ReleaseDevCallsNothingAndTheNextTransferDetectsAgain) {
  // Each plug-in is detected afresh in its own pass, so the empty-record check sees only that
  // plug-in's release.
  for (test::Plugin* plugin : {&dpcd_, &ddc_}) {
    Detected(*plugin);
    EXPECT_EQ(plugin->ReleaseDev(), COMM_OK);
    EXPECT_TRUE(test::Recorded("nvapi").empty());
    EXPECT_EQ(plugin->I2CWriteByte(0x94, 0x00, 0), COMM_OK);
    // A transfer after release starts the display walk again, which shows up as a call to
    // NvAPI_GetAssociatedNvidiaDisplayName.
    EXPECT_FALSE(test::Recorded("nvapi", "NvAPI_GetAssociatedNvidiaDisplayName").empty());  // the walk again
  }
}

// DdcLink sends each transfer on the DDC lines of mask 1. A write carries the sub-address and data
// together (size 1 + 3 = 4), and a read writes the sub-address and then reads at 0x95.
TEST_F(NvidiaRoad, DdcLinkCarriesPlainI2cAndTheFramesCurrentRead) {
  Detected(ddc_);
  auto data = test::Counting(3, 7);
  ASSERT_EQ(ddc_.I2CWrite(0x94, 0x30, 3, data.data()), COMM_OK);
  std::vector<BYTE> back(3);
  ASSERT_EQ(ddc_.I2CRead(0x94, 0x30, 3, back.data()), COMM_OK);
  EXPECT_EQ(back, data);
  ASSERT_EQ(ddc_.I2CCurrentRead(0x94, 2, back.data()), COMM_OK);
  EXPECT_EQ(test::Recorded("nvapi", "NvAPI_I2CWrite"),
            (Strings{"gpu 256 mask 1 ddc 1 address 0x94 register size 4 speed 65535 data 30 07 08 09",
                     "gpu 256 mask 1 ddc 1 address 0x94 register size 1 speed 65535 data 30"}));
  EXPECT_EQ(test::Recorded("nvapi", "NvAPI_I2CRead"),
            (Strings{"gpu 256 mask 1 ddc 1 address 0x95 register size 3 speed 65535",
                     "gpu 256 mask 1 ddc 1 address 0x95 register size 2 speed 65535"}));
  BYTE one[1] = {};
  // Native DPCD access is not available in DdcLink.
  EXPECT_EQ(ddc_.NativeRead(0x400, 1, one), ERR_GFX_UNSUPPORTED);
}

TEST_F(NvidiaRoad, WithoutAnNvidiaDriverOrWhenItFailsNoGraphicsIsFound) {
  // A machine with no adapters gives each plug-in its own no-graphics code.
  Use(test::Machine({}));
  EXPECT_EQ(dpcd_.InitialDev(), ERR_AUX_NO_GRAPHICS);
  EXPECT_EQ(ddc_.InitialDev(), ERR_GFX_NO_GRAPHICS);
  // Initialize fails, so neither plug-in finds a display, even though the scaler is present.
  Use(R"({"faults": [{"at": "nvapi.Initialize"}], "displays": )" +
      json::parse(OneNvidiaScaler())["displays"].dump() + "}");
  EXPECT_EQ(dpcd_.InitialDev(), ERR_AUX_NO_GRAPHICS);
  EXPECT_EQ(ddc_.GetDeviceCount(), 0);
}

TEST_F(NvidiaRoad, ADriverFailureIsTheTransfersFailureCode) {
  // AUX_NeedRetry=0 keeps each failing call to a single attempt.
  Detected(dpcd_, "[DpcdLink]\nAUX_NeedRetry=0\n");
  // From here on, every DDC write and every AUX request fails, so each operation returns its own
  // failure code.
  ASSERT_EQ(sim::World::Get().LoadText(R"({"faults": [{"at": "nvapi.I2CWrite"}, {"at": "nvapi.DP_AuxChannelControl"}],
      "displays": )" + json::parse(OneNvidiaScaler())["displays"].dump() + "}", "faults"), "");
  BYTE data[2] = {};
  EXPECT_EQ(dpcd_.I2CWrite(0x94, 0x10, 2, data), ERR_AUX_WRITE);
  EXPECT_EQ(dpcd_.I2CRead(0x94, 0x10, 2, data), ERR_AUX_READ);
  EXPECT_EQ(dpcd_.NativeRead(0x400, 2, data), ERR_AUX_NATIVE_READ);
  EXPECT_EQ(dpcd_.NativeWrite(0x400, 2, data), ERR_AUX_NATIVE_WRITE);
}

// With an AMD and an NVIDIA scaler present, automatic detection picks AMD (graphics type 2).
TEST_F(NvidiaRoad, AutomaticDetectionTakesAmdBeforeNvidiaAndManualTakesTheNamedKind) {
  const std::string machine = test::Machine({test::AmdAdapter(0, {test::ScalerDisplay("KVN Amd")}),
                                             test::NvidiaAdapter({test::ScalerDisplay("KVN Nv")})});
  Use(machine);
  ASSERT_EQ(dpcd_.InitialDev(), COMM_OK);
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_GraphicsType"], "2");
  // AUX_DetctType=2 with AUX_GraphicsType=3 makes DpcdLink use NVIDIA, and the next write reaches
  // the NVIDIA scaler.
  Use(machine, "[DpcdLink]\nAUX_DetctType=2\nAUX_GraphicsType=3\n");
  ASSERT_EQ(dpcd_.InitialDev(), COMM_OK);
  test::ForgetRecorded();
  BYTE value = 0;
  ASSERT_EQ(dpcd_.I2CWriteByte(0x94, 0x00, value), COMM_OK);
  EXPECT_EQ(test::Recorded("aux", "i2c-write"), Strings{"nvidia/0/0 0x4A 00 00"});
}

}  // namespace
