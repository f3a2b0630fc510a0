// The plug-ins' settings file: what the first transfer writes, the loader's
// defaults and ranges, and the page length exports.
#include <gtest/gtest.h>

#include "comm/result_codes.h"
#include "comm_test.h"

namespace {

using Strings = std::vector<std::string>;

// Each test runs on one AMD adapter whose output shows a single scaler display, with a settings
// file in a folder named after the test.
class Settings : public ::testing::Test {
 protected:
  // SetUp runs before the test body creates any plug-in, so the plug-in's detection sees this
  // machine.
  void SetUp() override {
    test::LoadMachine(test::Machine({test::AmdAdapter(0, {test::ScalerDisplay("KVN Q27")})}));
  }
  // Each test calls this before the plug-in's first transfer or InitialDev, so the plug-in reads
  // and writes this test's file.
  void Attach(test::Plugin& plugin) { plugin.SetSettingFilePath(settings_.Path().c_str()); }
  test::Settings settings_;
};

// The file is absent at first, and one write creates it. KeysInOrder checks the order of all 35
// keys, and the map then checks the defaults of a subset.
TEST_F(Settings, TheFirstTransferWritesEveryDpcdLinkKeyWithItsDefault) {
  test::Plugin dpcd(L"DpcdLink.dll");
  Attach(dpcd);
  ASSERT_FALSE(settings_.Exists());
  BYTE value = 1;
  ASSERT_EQ(dpcd.I2CWrite(0x94, 0x10, 1, &value), COMM_OK);

  EXPECT_EQ(settings_.KeysInOrder("DpcdLink"),
            (Strings{"AUX_DetectedDeviceCount", "AUX_DetectedDeviceInfo_0", "AUX_DetctType", "AUX_GraphicsType",
                     "AUX_NeedRetry", "AUX_RetryLimit", "AUX_DelayTime", "AUX_MutiMonitorSelect",
                     "AUX_MutiKVMonitorSelect", "AUX_SelectDeviceInfo", "AUX_RecordSelectDevice", "AUX_CheckDpcdTable",
                     "AUX_I2CPageLen", "AUX_CheckSlaveAddress", "AUX_CheckExtarSlaveAddress",
                     "AUX_OnlyUseExtarSlaveAddress", "AUX_ExtarSlaveAddress", "AUX_EnableDebugLog",
                     "AUX_RecordI2CData", "AUX_StopIsp", "AUX_WaitDelayTimeAfterSendData", "AUX_bAutoDetectIntelSDK",
                     "AUX_IntelSDKType", "AUX_CheckBranchOUIOnly", "AUX_CheckSpecificDPCD", "AUX_CheckOnBoardDevice",
                     "AUX_SendCmdToFirstBranchForAMD", "AUX_UseNameLoadIntelDriverControlDll",
                     "AUX_IncompleteWriteNeedRetry", "AUX_NvidiaMSTSupport", "AUX_SPDPCDData", "AUX_SPDPCDStartAddr",
                     "AUX_NvidiaIICAuxAccess", "AUX_ReturnOnIncompleteWrite", "AUX_TargetDeviceInfo"}));
  // Section folds the keys into a map, so a key the file lacks reads as "".
  // AUX_DetectedDeviceCount is 1 because SetUp loads one display.
  auto keys = settings_.Section("DpcdLink");
  const std::map<std::string, std::string> expected = {
      {"AUX_DetctType", "1"}, {"AUX_GraphicsType", "2"}, {"AUX_NeedRetry", "1"}, {"AUX_RetryLimit", "10"},
      {"AUX_DelayTime", "5"}, {"AUX_MutiMonitorSelect", "1"}, {"AUX_MutiKVMonitorSelect", "0"},
      {"AUX_I2CPageLen", "32"}, {"AUX_ExtarSlaveAddress", "0"}, {"AUX_EnableDebugLog", "1"},
      {"AUX_SendCmdToFirstBranchForAMD", "1"}, {"AUX_SelectDeviceInfo", ""}, {"AUX_DetectedDeviceCount", "1"}};
  // Streaming the key names the entry that failed.
  for (const auto& [key, value] : expected) EXPECT_EQ(keys[key], value) << key;
}

// A single read is enough to make DdcLink write its 17 keys. The device info text combines the
// monitor name "KVN Q27", the maker "KVN", and adapter and display index 0.
TEST_F(Settings, TheFirstTransferWritesEveryDdcLinkKeyWithItsDefault) {
  test::Plugin ddc(L"DdcLink.dll");
  Attach(ddc);
  BYTE value = 0;
  ASSERT_EQ(ddc.I2CRead(0x94, 0x23, 1, &value), COMM_OK);
  EXPECT_EQ(settings_.KeysInOrder("DdcLink"),
            (Strings{"GFX_DetectedDeviceCount", "GFX_DetectedDeviceInfo_0", "GFX_DetctType", "GFX_GraphicsType",
                     "GFX_MultiKVMonitorSel", "GFX_MultiMonitorSel", "GFX_SelectDeviceInfo", "GFX_RecordSelectDevice",
                     "GFX_I2CPageLen", "GFX_EnableDebugLog", "GFX_RecordI2CData", "GFX_StopIsp",
                     "GFX_AutoDetectIntelSDK", "GFX_IntelSDKType", "GFX_UseNameLoadIntelDriverControlDll",
                     "GFX_OnlyDetectHDMI", "GFX_TargetDeviceInfo"}));
  auto keys = settings_.Section("DdcLink");
  EXPECT_EQ(keys["GFX_I2CPageLen"], "128");
  EXPECT_EQ(keys["GFX_GraphicsType"], "2");
  EXPECT_EQ(keys["GFX_DetectedDeviceInfo_0"], "Monitor Name:KVN Q27, Manufacturer Name:KVN, Adapter ID:0, DisplayID:0");
}

// The two plug-ins write one file. The section sizes match the 35 and 17 keys listed above, so
// neither plug-in drops the other's section.
TEST_F(Settings, BothPluginsShareOneFileInTheirOwnSections) {
  test::Plugin dpcd(L"DpcdLink.dll");
  test::Plugin ddc(L"DdcLink.dll");
  Attach(dpcd);
  Attach(ddc);
  ASSERT_EQ(dpcd.InitialDev(), COMM_OK);
  ASSERT_EQ(ddc.InitialDev(), COMM_OK);
  EXPECT_EQ(settings_.Section("DpcdLink").size(), 35u);
  EXPECT_EQ(settings_.Section("DdcLink").size(), 17u);
}

// Fields: name becomes the case's test name; file holds the key=value lines written under the
// plug-in's section; key is the key read back; saved is its value after InitialDev writes the
// settings back.
struct Loaded {
  const char* name;
  const char* file;
  const char* key;
  const char* saved;
};

// Without this, gtest would print each parameter as raw bytes; with it, the parameter prints as
// its case name.
void PrintTo(const Loaded& l, std::ostream* os) { *os << l.name; }

// Inheriting Settings gives each parameterised case the same machine and its own file.
class LoaderRanges : public Settings, public ::testing::WithParamInterface<Loaded> {};

// What the loader makes of a value, as the save after detection writes it back.
TEST_P(LoaderRanges, ReplaceOrKeepTheValue) {
  // The key's prefix picks the plug-in: "AUX_" keys belong to DpcdLink, and all others to DdcLink.
  const bool dpcdLink = std::string(GetParam().key).starts_with("AUX_");
  // The file holds only the section header and the case's lines, so every other key takes its
  // default.
  settings_.Write(std::string("[") + (dpcdLink ? "DpcdLink" : "DdcLink") + "]\n" + GetParam().file + "\n");
  test::Plugin plugin(dpcdLink ? L"DpcdLink.dll" : L"DdcLink.dll");
  Attach(plugin);
  // The return code is not checked; the case checks only the value written back.
  plugin.InitialDev();
  EXPECT_EQ(settings_.Section(dpcdLink ? "DpcdLink" : "DdcLink")[GetParam().key], GetParam().saved);
}

// Worked numbers: an AUX page length of 300 keeps its low byte, 300 - 256 = 44. An extra slave of
// 404 keeps 404 - 256 = 148. A GFX page length of 0 or 300 becomes 128, while 64 stays. A detect
// type of 5 or -2 becomes 1.
const Loaded kLoaded[] = {
    {"DetectTypeOutOfRange", "AUX_DetctType=5", "AUX_DetctType", "1"},
    {"DetectTypeNegative", "AUX_DetctType=-2", "AUX_DetctType", "1"},
    {"ManualDetection", "AUX_DetctType=2\nAUX_GraphicsType=2", "AUX_DetctType", "2"},
    {"GraphicsTypeSevenIsIntel", "AUX_DetctType=2\nAUX_GraphicsType=7", "AUX_GraphicsType", "1"},
    {"MultiMonitorThree", "AUX_MutiMonitorSelect=3", "AUX_MutiMonitorSelect", "1"},
    {"MultiKvFive", "AUX_MutiKVMonitorSelect=5", "AUX_MutiKVMonitorSelect", "0"},
    {"MultiKvNegative", "AUX_MutiKVMonitorSelect=-1", "AUX_MutiKVMonitorSelect", "0"},
    {"DpcdLinkPageLengthKeepsTheLowByte", "AUX_I2CPageLen=300", "AUX_I2CPageLen", "44"},
    {"DpcdLinkSdkTypeIsNotChecked", "AUX_IntelSDKType=3", "AUX_IntelSDKType", "3"},
    {"ExtraSlaveIsWrittenInDecimal", "AUX_ExtarSlaveAddress=404", "AUX_ExtarSlaveAddress", "148"},
    {"NegativeDelayIsKept", "AUX_DelayTime=-1", "AUX_DelayTime", "-1"},
    {"DdcLinkPageLengthZero", "GFX_I2CPageLen=0", "GFX_I2CPageLen", "128"},
    {"DdcLinkPageLengthTooLarge", "GFX_I2CPageLen=300", "GFX_I2CPageLen", "128"},
    {"DdcLinkPageLengthInRange", "GFX_I2CPageLen=64", "GFX_I2CPageLen", "64"},
    {"DdcLinkSdkTypeThree", "GFX_IntelSDKType=3", "GFX_IntelSDKType", "1"},
    {"DdcLinkMultiMonitorSpelling", "GFX_MultiMonitorSel=2", "GFX_MultiMonitorSel", "2"},
};

// Naming each case after its name field gives, for example,
// Settings/LoaderRanges.ReplaceOrKeepTheValue/MultiKvFive.
INSTANTIATE_TEST_SUITE_P(Settings, LoaderRanges, ::testing::ValuesIn(kLoaded),
                         [](const auto& info) { return std::string(info.param.name); });

// A 300-character value is written back as its first 259 characters.
TEST_F(Settings, TextsAreCutTo259Characters) {
  settings_.Write("[DpcdLink]\nAUX_TargetDeviceInfo=" + std::string(300, 'x') + "\n");
  test::Plugin dpcd(L"DpcdLink.dll");
  Attach(dpcd);
  ASSERT_EQ(dpcd.InitialDev(), COMM_OK);
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_TargetDeviceInfo"], std::string(259, 'x'));
}

// A loaded length of 300 becomes 44, so a 45-byte read fails and a 44-byte read, which fits the
// 64-byte buffer, succeeds. A length of 256 becomes 0, so even a 1-byte read fails and only that
// case is tried. A one-byte write succeeds in both passes.
TEST_F(Settings, PageLengthOfTheLoaderDecidesWhatIsTooLong) {
  // Each pass rewrites the file and loads a new plug-in, which is freed at the end of the pass, so
  // the first setting cannot carry over into the second.
  for (const auto& [setting, allowed] : std::vector<std::pair<std::string, WORD>>{{"300", 44}, {"256", 0}}) {
    settings_.Write("[DpcdLink]\nAUX_I2CPageLen=" + setting + "\n");
    test::Plugin dpcd(L"DpcdLink.dll");
    Attach(dpcd);
    std::vector<BYTE> buffer(64);
    EXPECT_EQ(dpcd.I2CRead(0x94, 0, allowed + 1, buffer.data()), ERR_AUX_TOO_LONG) << setting;
    if (allowed) {
      EXPECT_EQ(dpcd.I2CRead(0x94, 0, allowed, buffer.data()), COMM_OK) << setting;
    }
    EXPECT_EQ(dpcd.I2CWriteByte(0x94, 0, 1), COMM_OK) << setting;
  }
}

// The exports read the raw key: 300 gives 44 for both plug-ins, even though DdcLink's loader
// replaces 300 with 128.
TEST_F(Settings, PageLengthExportsReadAndWriteTheKeyWithoutRange) {
  settings_.Write("[DpcdLink]\nAUX_I2CPageLen=300\n[DdcLink]\nGFX_I2CPageLen=300\n");
  test::Plugin dpcd(L"DpcdLink.dll");
  test::Plugin ddc(L"DdcLink.dll");
  Attach(dpcd);
  Attach(ddc);
  EXPECT_EQ(dpcd.GetI2CPageLength(), 44);
  EXPECT_EQ(ddc.GetI2CPageLength(), 44);
  // The setter writes the key straight away, and the next read returns 20.
  dpcd.SetI2CPageLength(20);
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_I2CPageLen"], "20");
  EXPECT_EQ(dpcd.GetI2CPageLength(), 20);

  // For a file that does not exist, the exports return each plug-in's default: 32 for DpcdLink and
  // 128 for DdcLink.
  const std::wstring missing = settings_.Path() + L".missing";
  dpcd.SetSettingFilePath(missing.c_str());
  ddc.SetSettingFilePath(missing.c_str());
  EXPECT_EQ(dpcd.GetI2CPageLength(), 32);
  EXPECT_EQ(ddc.GetI2CPageLength(), 128);
}

}  // namespace
