// A host loads DdcLink by name and talks to the scaler behind AMD graphics:
// plain I2C, byte for byte as it reaches the simulated driver and the DDC
// lines.
#include <gtest/gtest.h>

#include <numeric>

#include "comm/result_codes.h"
#include "comm_test.h"

namespace {

using Strings = std::vector<std::string>;

// A host-style road: DdcLink.dll is loaded by name, initialised once on an HDMI display whose
// scaler also takes word sub-addresses, and the recordings are cleared so each test sees only its
// own traffic.
class DdcLinkRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    nlohmann::json display = test::WithWordAddressedSlave(test::ScalerDisplay("KVN HDMI"));
    display["connector"] = "hdmi-a";
    test::LoadMachine(test::Machine({test::AmdAdapter(0, {display})}));
    // A null module means the DLL did not load; every export call below would then be meaningless.
    ASSERT_NE(plugin_.Module(), nullptr);
    plugin_.SetSettingFilePath(settings_.Path().c_str());
    ASSERT_EQ(plugin_.InitialDev(), COMM_OK);
    test::ForgetRecorded();
  }
  test::Settings settings_;
  // Declared after settings_, so the plug-in is destroyed before the settings file it points at.
  test::Plugin plugin_{L"DdcLink.dll"};
};

TEST_F(DdcLinkRoad, WritesAndReadsOnTheDdcLines) {
  std::vector<BYTE> data(128);
  // Bytes 0 to 127, so any reordering or truncation on the way back shows up in the comparison.
  std::iota(data.begin(), data.end(), BYTE{0});
  ASSERT_EQ(plugin_.I2CWrite(0x94, 0x00, 128, data.data()), COMM_OK);
  std::vector<BYTE> back(128);
  ASSERT_EQ(plugin_.I2CRead(0x94, 0x00, 128, back.data()), COMM_OK);
  EXPECT_EQ(back, data);

  // The write is one call sending address, sub-address and all data with receive 0; the read is
  // two calls, first address and sub-address with receive 0, then the address alone receiving 128.
  EXPECT_EQ(test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get"),
            (Strings{"adapter 0 display 0 option 0x0 command 0 send 94 00 " + test::Hex(data) + " receive 0",
                     "adapter 0 display 0 option 0x0 command 0 send 94 00 receive 0",
                     "adapter 0 display 0 option 0x0 command 0 send 94 receive 128"}));
  // The DDC lines show the seven-bit address: 0x94 shifted right once is 0x4A.
  EXPECT_EQ(test::Recorded("ddc"), (Strings{"amd/0/0 0x4A 00 " + test::Hex(data), "amd/0/0 0x4A 00",
                                            "amd/0/0 0x4A " + test::Hex(data)}));
}

TEST_F(DdcLinkRoad, ByteWriteWordAccessAndCurrentRead) {
  ASSERT_EQ(plugin_.I2CWriteByte(0x94, 0x20, 0x5A), COMM_OK);
  BYTE word[3] = {1, 2, 3};
  // The two sub-address bytes 0x01 and 0x00 go out in that order ahead of the data.
  ASSERT_EQ(plugin_.I2C2SubWrite(0x96, 0x01, 0x00, 3, word), COMM_OK);
  BYTE back[3] = {};
  // Word sub-address 0x0100 is sent high byte first as 01 00, matching the write above, so the
  // same three bytes come back.
  ASSERT_EQ(plugin_.I2CWordRead(0x96, 0x0100, 3, back), COMM_OK);
  EXPECT_EQ(std::vector<BYTE>(back, back + 3), std::vector<BYTE>(word, word + 3));
  // A current read sends only the slave address and receives the count, here 1.
  ASSERT_EQ(plugin_.I2CCurrentRead(0x96, 1, back), COMM_OK);
  EXPECT_EQ(test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get"),
            (Strings{"adapter 0 display 0 option 0x0 command 0 send 94 20 5A receive 0",
                     "adapter 0 display 0 option 0x0 command 0 send 96 01 00 01 02 03 receive 0",
                     "adapter 0 display 0 option 0x0 command 0 send 96 01 00 receive 0",
                     "adapter 0 display 0 option 0x0 command 0 send 96 receive 3",
                     "adapter 0 display 0 option 0x0 command 0 send 96 receive 1"}));
}

TEST_F(DdcLinkRoad, NativeAccessIsNotSupportedOnceInitialised) {
  BYTE value = 0;
  // After a successful initialisation, native access returns ERR_GFX_UNSUPPORTED and never calls
  // the AMD native AUX function.
  EXPECT_EQ(plugin_.NativeRead(0x400, 1, &value), ERR_GFX_UNSUPPORTED);
  EXPECT_EQ(plugin_.NativeWrite(0x400, 1, &value), ERR_GFX_UNSUPPORTED);
  EXPECT_TRUE(test::Recorded("adl", "ADL_Display_NativeAUXChannel_Access").empty());
}

// No InitialDev is called: each export detects on its own and answers the detection's failure
// code.
TEST(DdcLinkWithoutGraphics, NativeAccessAnswersTheDetectionCode) {
  test::LoadMachine(test::MachineWithoutAmd());
  test::Settings settings;
  test::Plugin plugin(L"DdcLink.dll");
  plugin.SetSettingFilePath(settings.Path().c_str());
  BYTE value = 0;
  EXPECT_EQ(plugin.NativeRead(0x400, 1, &value), ERR_GFX_NO_GRAPHICS);
  EXPECT_EQ(plugin.I2CRead(0x94, 0, 1, &value), ERR_GFX_NO_GRAPHICS);
}

TEST_F(DdcLinkRoad, DdcLinkDoesNotRetry) {
  BYTE value = 1;
  test::ForgetRecorded();
  // Slave 0x50 does not answer on this display; the write fails and exactly one driver call is
  // recorded, so no retry was made.
  EXPECT_EQ(plugin_.I2CWrite(0x50, 0, 1, &value), ERR_GFX_WRITE);
  EXPECT_EQ(test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get").size(), 1u);
}

}  // namespace
