// What the plug-ins keep beside their host program: the default settings
// file and the log. This test program runs from a folder of its own, and its
// tests one at a time.
#include <gtest/gtest.h>

#include <fstream>

#include "comm/result_codes.h"
#include "comm_test.h"

namespace {

// Works on the real Setting.ini and IspLog.txt beside the program, which SetUp and TearDown
// delete, so each test starts and ends without them.
class HostFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove(platform::HostPath(log_));
    std::filesystem::remove(platform::HostPath(settings_));
    nlohmann::json display = test::ScalerDisplay("KVN Q27");
    // Puts 12 34 56 in DPCD at 0x300 (768), the range the specific-DPCD test compares.
    display["dpcd"] = {{{"at", "0x300"}, {"bytes", "12 34 56"}}};
    test::LoadMachine(test::Machine({test::AmdAdapter(0, {display})}));
  }
  void TearDown() override {
    std::filesystem::remove(platform::HostPath(log_));
    std::filesystem::remove(platform::HostPath(settings_));
  }
  void WriteSettings(const std::string& content) {
    // Binary mode keeps each "\n" as written, with no carriage return added.
    std::ofstream(platform::HostPath(settings_), std::ios::binary) << content;
  }
  std::vector<std::string> Messages() const { return test::LogMessages(log_); }

  const std::wstring log_ = test::ProgramFolder() + L"\\IspLog.txt";
  const std::wstring settings_ = test::ProgramFolder() + L"\\Setting.ini";
};

TEST_F(HostFolder, WithoutASettingsPathTheFileBesideTheHostIsCreated) {
  test::Plugin dpcd(L"DpcdLink.dll");
  BYTE value = 1;
  // With no path set, this first transfer initialises the plug-in and creates Setting.ini beside
  // the host, its first line the [DpcdLink] header.
  ASSERT_EQ(dpcd.I2CWrite(0x94, 0x10, 1, &value), COMM_OK);
  std::ifstream in(platform::HostPath(settings_));
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.substr(0, 10), "[DpcdLink]");
}

TEST_F(HostFolder, AnEmptySettingsPathReadsTheDefaultsAndWritesNothing) {
  test::Plugin dpcd(L"DpcdLink.dll");
  // An empty path is not the default path: settings come from built-in defaults, and neither
  // Setting.ini nor a bare ".ini" in the working folder appears.
  dpcd.SetSettingFilePath(L"");
  ASSERT_EQ(dpcd.InitialDev(), COMM_OK);
  EXPECT_FALSE(std::filesystem::exists(platform::HostPath(settings_)));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / ".ini"));
}

TEST_F(HostFolder, LogLinesAreStampedAndEndWithCarriageReturnAndLineFeed) {
  test::Plugin dpcd(L"DpcdLink.dll");
  ASSERT_EQ(dpcd.InitialDev(), COMM_OK);
  const auto messages = Messages();
  ASSERT_GE(messages.size(), 3u);
  // Each message ends with CR LF; InitialDev's messages open with the banner and close with the
  // graphics type chosen.
  EXPECT_EQ(messages[0], "---------------AUXInitialDev-------------\r\n");
  EXPECT_EQ(messages[1], "AUX DETECT AUTO!!!\r\n");
  EXPECT_EQ(messages[2], "The Number of Adpaters is: 0x1\r\n");
  EXPECT_EQ(messages.back(), "AMD AUX!!!\r\n");

  BYTE data[2] = {0x51, 0x8A};
  ASSERT_EQ(dpcd.I2CWrite(0x94, 0x10, 2, data), COMM_OK);
  // A successful write logs status 0, the sub-address, the count and only the first data byte.
  EXPECT_EQ(Messages().back(),
            "I2C Over AUX-CH Write OK!!\r\n\r\n ADL_Status: 0\r\n\r\n Address: 0x10\r\n\r\n WriteSize: 2\r\n\r\n "
            "Data[0]: 0x51\r\n");
  // No slave answers at 0x50, so the read fails; the log adds the generic ADL error text, status
  // -1 and Data[0] as 0x0.
  EXPECT_EQ(dpcd.I2CRead(0x50, 0x10, 2, data), ERR_AUX_READ);
  EXPECT_EQ(Messages().back(),
            "Generic Error. Most likely one or more of the Escape calls to the driver failed!\r\nI2C Over AUX-CH Read "
            "Fail!!\r\n\r\n ADL_Status: -1\r\n\r\n Address: 0x10\r\n\r\n ReadSize: 2\r\n\r\n Data[0]: 0x0\r\n");
}

TEST_F(HostFolder, WriteDataIsRecordedEvenWithDebugLoggingOff) {
  // Debug logging off, data recording on: each write logs its length and lower-case hex bytes,
  // reads log nothing, and a failed write adds one line with its code; NeedRetry=0 keeps it to one
  // attempt.
  WriteSettings("[DpcdLink]\nAUX_EnableDebugLog=0\nAUX_RecordI2CData=1\nAUX_NeedRetry=0\n");
  test::Plugin dpcd(L"DpcdLink.dll");
  BYTE data[2] = {0x51, 0x8A};
  ASSERT_EQ(dpcd.I2CWrite(0x94, 0x10, 2, data), COMM_OK);
  ASSERT_EQ(dpcd.I2CRead(0x94, 0x10, 2, data), COMM_OK);
  ASSERT_EQ(dpcd.I2CWrite(0x50, 0x10, 1, data), ERR_AUX_WRITE);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"I2CWriteLength: 2, Data:0x51,0x8a,\r\n",
                                                  "I2CWriteLength: 1, Data:0x51,\r\n",
                                                  "AuxI2CWrite fail, error code: 0x803, write count: 1\r\n"}));
}

TEST_F(HostFolder, NothingIsLoggedWithBothSwitchesOff) {
  WriteSettings("[DpcdLink]\nAUX_EnableDebugLog=0\n[DdcLink]\nGFX_EnableDebugLog=0\n");
  test::Plugin dpcd(L"DpcdLink.dll");
  test::Plugin ddc(L"DdcLink.dll");
  BYTE data[2] = {0x51, 0x8A};
  ASSERT_EQ(dpcd.I2CWrite(0x94, 0x10, 2, data), COMM_OK);
  ASSERT_EQ(ddc.I2CWrite(0x94, 0x10, 2, data), COMM_OK);
  // With both switches off neither plug-in creates the log file at all.
  EXPECT_FALSE(std::filesystem::exists(platform::HostPath(log_)));
}

TEST_F(HostFolder, SpecificDpcdPairsStandOnOneLine) {
  // 768 is 0x300, where the fixture's display holds 12 34 56, so each sent value reads back equal;
  // the data list mixes space and comma separators.
  WriteSettings("[DpcdLink]\nAUX_CheckSpecificDPCD=1\nAUX_SPDPCDStartAddr=768\nAUX_SPDPCDData=12 34,56\n");
  test::Plugin dpcd(L"DpcdLink.dll");
  ASSERT_EQ(dpcd.InitialDev(), COMM_OK);
  const auto messages = Messages();
  // The full-width semicolon has no place in the C runtime's default locale.
  const auto pairs = std::find(messages.begin(), messages.end(), "0:S-12,R-12?1:S-34,R-34?2:S-56,R-56?\r\n");
  ASSERT_NE(pairs, messages.end());
  EXPECT_EQ(*(pairs + 1), "CheckSpecifyDPCD Success\r\n");
}

TEST_F(HostFolder, DdcLinkLogsItsOwnLines) {
  test::Plugin ddc(L"DdcLink.dll");
  ASSERT_EQ(ddc.InitialDev(), COMM_OK);
  const auto messages = Messages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[0], "---------------GFXInitialDev-------------\r\n");
  EXPECT_EQ(messages[1], "Auto Detect Graphics !!!\r\n");
  // Detection logs each slave that acknowledges, with adapter index, display index and display
  // name.
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "Slave:0x94 Ack, Adapter Index:0, Display Index: 0, Display Name:KVN Q27\r\n"),
            messages.end());
  EXPECT_EQ(messages.back(), "AMD graphics!!!\r\n");
}

}  // namespace
