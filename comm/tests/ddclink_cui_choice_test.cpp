// DdcLink's choice among Intel CUI devices, with DdcLink's frame linked into
// the test and a scripted UI host answering the selection dialog. The CUI
// object is registered in the simulated PC only (Linux).
#include <gtest/gtest.h>

#include "comm/comm_app.h"
#include "comm/result_codes.h"
#include "comm_test.h"
#include "selection_answer.h"

namespace {

class DdcLinkCuiChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxDllProcessAttach(GetModuleHandleW(nullptr)));
    test::LoadMachine(
        test::Machine({test::IntelAdapter({test::ScalerDisplay("KVN First"), test::ScalerDisplay("KVN Second")})}));
    SetSettingFilePath(settings_.Path().c_str());
  }
  test::Settings settings_;
  ScriptedUiHost host_;
  std::vector<SelectionDialogSeen> seen_;
};

TEST_F(DdcLinkCuiChoice, TheDialogShowsEachDeviceByNameIndexUidTypeAndStatus) {
  settings_.Write("[DdcLink]\nGFX_AutoDetectIntelSDK=0\nGFX_IntelSDKType=1\nGFX_MultiKVMonitorSel=1\n");
  host_.scripts = {PickLine(1, IDOK, seen_)};
  ASSERT_EQ(InitialDev(), COMM_OK);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(std::make_pair(seen_[0].graphicsType, seen_[0].intelSdk), std::make_pair(1, 1));
  EXPECT_EQ(seen_[0].lines,
            (std::vector<std::wstring>{
                L"Device Name:\\\\.\\Display1, Monitor Index:0 Monitor UID:256, Device Type:7, Device Status:0x100",
                L"Device Name:\\\\.\\Display2, Monitor Index:0 Monitor UID:257, Device Type:7, Device Status:0x200"}));
  // The information texts stay DdcLink's own.
  EXPECT_EQ(settings_.Section("DdcLink")["GFX_DetectedDeviceInfo_1"],
            "Device Name:\\\\.\\Display2, Index:0, MonitorUid:257, Type:7, Status:0x200");
  test::ForgetRecorded();
  ASSERT_EQ(I2CWriteByte(0x94, 0x10, 0), COMM_OK);
  EXPECT_EQ(test::Recorded("cui", "SetDeviceData"),
            std::vector<std::string>{"i2c uid 0x101 op 2 size 1 slave 0x94 offset 0x10 flag 1 data 00"});
}

}  // namespace
