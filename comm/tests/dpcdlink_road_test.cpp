// A host loads DpcdLink by name and talks to the scaler behind AMD graphics:
// I2C over the AUX channel and native DPCD access, byte for byte as they
// reach the simulated driver and bus.
#include <gtest/gtest.h>

#include <numeric>

#include "comm/result_codes.h"
#include "comm_test.h"
#include "sim/world.h"

namespace {

using Strings = std::vector<std::string>;

// Each test starts from one AMD adapter, index 0, driving a scaler display with a word-addressed
// slave, and a DpcdLink plug-in already initialised against the fixture's own settings file.
class DpcdLinkRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    const nlohmann::json display = test::WithWordAddressedSlave(test::ScalerDisplay("KVN Q27"));
    test::LoadMachine(test::Machine({test::AmdAdapter(0, {display})}));
    ASSERT_NE(plugin_.Module(), nullptr);
    // The path must be set before InitialDev, which reads the switches from this file; tests that
    // rewrite the file call InitialDev again to pick the new values up.
    plugin_.SetSettingFilePath(settings_.Path().c_str());
    ASSERT_EQ(plugin_.InitialDev(), COMM_OK);
    // Drops the traffic of detection and initialisation, so each test's expectations list only the
    // calls its own transfers make.
    test::ForgetRecorded();
  }

  // Returns n bytes counting up from first, e.g. Counting(3, 0x40) is 40 41 42; being BYTE, the
  // count wraps from FF to 00.
  static std::vector<BYTE> Counting(std::size_t n, BYTE first = 0) {
    std::vector<BYTE> bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
  }

  test::Settings settings_;
  test::Plugin plugin_{L"DpcdLink.dll"};
};

// On the AUX side the slave appears as 0x4A, the host's 0x94 shifted right once, and MOT marks
// each piece after which the I2C transaction stays open.
TEST_F(DpcdLinkRoad, WriteGoesToTheFirstBranchAsOneMessageAndOverAuxInSixteenBytePieces) {
  auto data = Counting(32);
  ASSERT_EQ(plugin_.I2CWrite(0x94, 0x10, 32, data.data()), COMM_OK);

  // With the first-branch switch at its default the option is 0x20, and one ADL send carries slave
  // address, sub-address and all 32 bytes with nothing to receive.
  EXPECT_EQ(test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get"),
            Strings{"adapter 0 display 0 option 0x20 command 0 send 94 10 " + test::Hex(data) + " receive 0"});
  // The sub-address and 32 data bytes: 16 + 16 + 1, all but the last with MOT.
  EXPECT_EQ(test::Recorded("aux", "i2c-write"),
            (Strings{"amd/0/0 0x4A MOT 10 " + test::Hex(Counting(15)), "amd/0/0 0x4A MOT " + test::Hex(Counting(16, 15)),
                     "amd/0/0 0x4A 1F"}));
}

TEST_F(DpcdLinkRoad, ReadSendsTheSubAddressThenReceivesFromTheSlave) {
  auto data = Counting(32, 0x40);
  // Fills 0x10..0x2F with 0x40..0x5F first, so the read has known data to return.
  ASSERT_EQ(plugin_.I2CWrite(0x94, 0x10, 32, data.data()), COMM_OK);
  test::ForgetRecorded();

  std::vector<BYTE> buffer(32);
  ASSERT_EQ(plugin_.I2CRead(0x94, 0x10, 32, buffer.data()), COMM_OK);
  EXPECT_EQ(buffer, data);
  // A read takes two ADL calls: slave address and sub-address sent with 0 to receive, then the
  // slave address alone with the 32 bytes to receive.
  EXPECT_EQ(test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get"),
            (Strings{"adapter 0 display 0 option 0x20 command 0 send 94 10 receive 0",
                     "adapter 0 display 0 option 0x20 command 0 send 94 receive 32"}));
  // On AUX the sub-address goes as a write that closes its transaction, then the 32 bytes come
  // back in two 16-byte reads, only the first with MOT.
  EXPECT_EQ(test::Recorded("aux"), (Strings{"amd/0/0 0x4A 10", "amd/0/0 0x4A MOT " + test::Hex(Counting(16, 0x40)),
                                            "amd/0/0 0x4A " + test::Hex(Counting(16, 0x50))}));
}

TEST_F(DpcdLinkRoad, ByteWriteCurrentReadAndTwoByteSubAddresses) {
  // Writes 0x5A at 0x20, which leaves the slave's pointer at 0x21 for the current read.
  ASSERT_EQ(plugin_.I2CWriteByte(0x94, 0x20, 0x5A), COMM_OK);
  BYTE two[2] = {};
  ASSERT_EQ(plugin_.I2CCurrentRead(0x94, 2, two), COMM_OK);  // continues after the byte written

  BYTE word[4] = {0xAA, 0xBB, 0xCC, 0xDD};
  // A word sub-address goes high byte first: 0x1234 is sent as 12 34, as the recorded send line
  // shows.
  ASSERT_EQ(plugin_.I2CWordWrite(0x96, 0x1234, 4, word), COMM_OK);
  BYTE back[4] = {};
  // The two-sub read passes the same address as two bytes, 0x12 then 0x34, and must read back what
  // the word write stored.
  ASSERT_EQ(plugin_.I2C2SubRead(0x96, 0x12, 0x34, 4, back), COMM_OK);
  EXPECT_EQ(std::vector<BYTE>(back, back + 4), std::vector<BYTE>(word, word + 4));
  // Writes AA at 0x1235, so a two-byte word read from 0x1234 gives AA (stored before) then AA
  // (just written); back[1] is the byte checked.
  ASSERT_EQ(plugin_.I2C2SubWrite(0x96, 0x12, 0x35, 1, word), COMM_OK);
  ASSERT_EQ(plugin_.I2CWordRead(0x96, 0x1234, 2, back), COMM_OK);
  EXPECT_EQ(back[1], 0xAA);

  // A current read sends only the slave address; each sub-addressed read first sends its
  // sub-address with nothing to receive.
  EXPECT_EQ(test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get"),
            (Strings{"adapter 0 display 0 option 0x20 command 0 send 94 20 5A receive 0",
                     "adapter 0 display 0 option 0x20 command 0 send 94 receive 2",
                     "adapter 0 display 0 option 0x20 command 0 send 96 12 34 AA BB CC DD receive 0",
                     "adapter 0 display 0 option 0x20 command 0 send 96 12 34 receive 0",
                     "adapter 0 display 0 option 0x20 command 0 send 96 receive 4",
                     "adapter 0 display 0 option 0x20 command 0 send 96 12 35 AA receive 0",
                     "adapter 0 display 0 option 0x20 command 0 send 96 12 34 receive 0",
                     "adapter 0 display 0 option 0x20 command 0 send 96 receive 2"}));
}

TEST_F(DpcdLinkRoad, NativeAccessReadsAndWritesDpcd) {
  BYTE oui[3] = {};
  // Reads 3 bytes of DPCD at 0x400, which the simulated display fills with the maker OUI.
  ASSERT_EQ(plugin_.NativeRead(0x400, 3, oui), COMM_OK);
  EXPECT_EQ(test::Hex({oui, oui + 3}), test::kMakerOui);

  BYTE link[2] = {0x0A, 0x84};
  ASSERT_EQ(plugin_.NativeWrite(0x100, 2, link), COMM_OK);
  BYTE back[2] = {};
  ASSERT_EQ(plugin_.NativeRead(0x100, 2, back), COMM_OK);
  EXPECT_EQ(test::Hex({back, back + 2}), "0A 84");

  // To the first branch device: commands 2 (read) and 3 (write).
  EXPECT_EQ(test::Recorded("adl", "ADL_Display_NativeAUXChannel_Access"),
            (Strings{"adapter 0 display 0 size 36 command 2 address 0x00400 count 3",
                     "adapter 0 display 0 size 36 command 3 address 0x00100 count 2 data 0A 84",
                     "adapter 0 display 0 size 36 command 2 address 0x00100 count 2"}));
  // The native-read record lists address and returned bytes for the OUI read and the read-back of
  // 0x100; the write leaves no record under this name.
  EXPECT_EQ(test::Recorded("aux", "native-read"), (Strings{"amd/0/0 0x00400 4B 56 4E", "amd/0/0 0x00100 0A 84"}));
}

TEST_F(DpcdLinkRoad, WithoutTheFirstBranchSwitchOptionAndCommandsAreThePlainOnes) {
  // With the switch off both paths change: DDC option 0x0 instead of 0x20, and native commands 0
  // (read) and 1 (write) instead of 2 and 3.
  settings_.Write("[DpcdLink]\nAUX_SendCmdToFirstBranchForAMD=0\n");
  ASSERT_EQ(plugin_.InitialDev(), COMM_OK);
  test::ForgetRecorded();
  BYTE b[1] = {0x11};
  ASSERT_EQ(plugin_.I2CWrite(0x94, 0x01, 1, b), COMM_OK);
  ASSERT_EQ(plugin_.NativeWrite(0x200, 1, b), COMM_OK);
  ASSERT_EQ(plugin_.NativeRead(0x200, 1, b), COMM_OK);
  EXPECT_EQ(test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get"),
            Strings{"adapter 0 display 0 option 0x0 command 0 send 94 01 11 receive 0"});
  EXPECT_EQ(test::Recorded("adl", "ADL_Display_NativeAUXChannel_Access"),
            (Strings{"adapter 0 display 0 size 36 command 1 address 0x00200 count 1 data 11",
                     "adapter 0 display 0 size 36 command 0 address 0x00200 count 1"}));
}

TEST_F(DpcdLinkRoad, ReadWhoseAddressPhaseFailsStillAnswersTheData) {
  BYTE values[2] = {0x66, 0x77};
  // Stores 66 at 0x30 and 77 at 0x31.
  ASSERT_EQ(plugin_.I2CWrite(0x94, 0x30, 2, values), COMM_OK);
  ASSERT_EQ(plugin_.I2CWrite(0x94, 0x31, 0, nullptr), COMM_OK);  // the slave's pointer now stands at 0x31
  sim::World::Get().TheFaults().Clear();
  // With this fault the address phase never reaches the bus, as the single AUX record below shows,
  // while the receive still runs.
  sim::World::Get().TheFaults().Add({"amd.ddc", 0, 1, "fail"});
  test::ForgetRecorded();
  BYTE read = 0;
  // The failed address phase is not reported: the read still answers COMM_OK.
  EXPECT_EQ(plugin_.I2CRead(0x94, 0x30, 1, &read), COMM_OK);
  EXPECT_EQ(read, 0x77);  // what the slave sent, from where its pointer stood
  EXPECT_EQ(test::Recorded("aux"), Strings{"amd/0/0 0x4A 77"});
}

TEST_F(DpcdLinkRoad, RetriesAFailingTransferBackToBackUpToTheLimit) {
  // AUX_RetryLimit counts attempts, not retries: with 3, a write that always fails is tried three
  // times before ERR_AUX_WRITE.
  settings_.Write("[DpcdLink]\nAUX_NeedRetry=1\nAUX_RetryLimit=3\n");
  ASSERT_EQ(plugin_.InitialDev(), COMM_OK);
  BYTE value = 1;
  sim::World::Get().TheFaults().Clear();
  sim::World::Get().TheFaults().Add({"amd.ddc", 0, 0, "fail"});
  test::ForgetRecorded();
  EXPECT_EQ(plugin_.I2CWrite(0x94, 0, 1, &value), ERR_AUX_WRITE);
  EXPECT_EQ(test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get").size(), 3u);

  sim::World::Get().TheFaults().Clear();
  // With this fault only the first call fails, so the second attempt succeeds and no third is
  // made.
  sim::World::Get().TheFaults().Add({"amd.ddc", 0, 1, "fail"});
  test::ForgetRecorded();
  EXPECT_EQ(plugin_.I2CWrite(0x94, 0, 1, &value), COMM_OK);
  EXPECT_EQ(test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get").size(), 2u);
}

TEST_F(DpcdLinkRoad, RetryLimitBelowOneStillMakesOneAttemptAndNoRetryMakesOne) {
  BYTE value = 1;
  // Both settings give exactly one attempt: a limit of 0 is raised to one, and NeedRetry=0 ignores
  // the limit.
  for (const char* settings : {"[DpcdLink]\nAUX_NeedRetry=1\nAUX_RetryLimit=0\n", "[DpcdLink]\nAUX_NeedRetry=0\n"}) {
    settings_.Write(settings);
    ASSERT_EQ(plugin_.InitialDev(), COMM_OK);
    sim::World::Get().TheFaults().Clear();
    sim::World::Get().TheFaults().Add({"amd.ddc", 0, 0, "fail"});
    test::ForgetRecorded();
    EXPECT_EQ(plugin_.I2CWrite(0x94, 0, 1, &value), ERR_AUX_WRITE) << settings;
    EXPECT_EQ(test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get").size(), 1u) << settings;
    // Clears the fault so the next pass's InitialDev runs without it.
    sim::World::Get().TheFaults().Clear();
  }
}

TEST_F(DpcdLinkRoad, AfterReleaseDevTheNextTransferDetectsAgainAndSavesTheSettings) {
  // ReleaseDev tears down the ADL context, destroying it exactly once.
  EXPECT_EQ(plugin_.ReleaseDev(), COMM_OK);
  EXPECT_EQ(test::Recorded("adl", "ADL_Main_Control_Destroy").size(), 1u);
  // Automatic detection over another graphics type, no keys of the detection.
  settings_.Write("[DpcdLink]\nAUX_GraphicsType=3\n");
  BYTE value = 0;
  // The transfer sets the plug-in up again by itself, creating one ADL context, with no InitialDev
  // call.
  EXPECT_EQ(plugin_.I2CRead(0x94, 0x23, 1, &value), COMM_OK);
  EXPECT_EQ(test::Recorded("adl", "ADL_Main_Control_Create").size(), 1u);
  auto saved = settings_.Section("DpcdLink");
  // Detection replaces the 3 in the file with the type it finds, 2 for the AMD adapter, and stores
  // the count of devices it found.
  EXPECT_EQ(saved["AUX_GraphicsType"], "2");
  EXPECT_EQ(saved["AUX_DetectedDeviceCount"], "1");
  EXPECT_EQ(saved.count("AUX_RetryLimit"), 1u);  // every key written back
}

}  // namespace
