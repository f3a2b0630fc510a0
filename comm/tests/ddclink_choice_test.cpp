// DdcLink's simple device choice, with DdcLink's frame linked into the test
// and a scripted UI host answering its dialogs.
#include <gtest/gtest.h>

#include "comm/comm_app.h"
#include "comm_test.h"
#include "selection_answer.h"

namespace {

// Each test starts from one AMD adapter carrying two scaler displays and a fresh settings file, so
// every DdcLink export called below detects against that same pair.
class DdcLinkChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxDllProcessAttach(GetModuleHandleW(nullptr)));
    test::LoadMachine(
        test::Machine({test::AmdAdapter(0, {test::ScalerDisplay("KVN First"), test::ScalerDisplay("KVN Second")})}));
    SetSettingFilePath(settings_.Path().c_str());
  }
  test::Settings settings_;
  ScriptedUiHost host_;
  std::vector<SelectionDialogSeen> seen_;
  // Pick answers the next selection dialog with the given zero-based line and button and records
  // what the dialog showed into seen_, so seen_.size() counts how often the dialog opened; Pick(1,
  // …) takes the second display, DisplayID 1.
  ScriptedUiHost::Script Pick(int line, int button) { return PickLine(line, button, seen_); }
};

TEST_F(DdcLinkChoice, TheSelectionIsTakenWhicheverButtonClosedTheDialogAndNotRecorded) {
  settings_.Write("[DdcLink]\nGFX_MultiKVMonitorSel=1\n");
  host_.scripts = {Pick(1, IDCANCEL)};
  EXPECT_EQ(InitialDev(), COMM_OK);
  ASSERT_EQ(seen_.size(), 1u);
  // DdcLink reports graphics type 2 and SDK value 2 to the dialog on this AMD machine.
  EXPECT_EQ(std::make_pair(seen_[0].graphicsType, seen_[0].intelSdk), std::make_pair(2, 2));
  // DdcLink words its lines apart from the information texts.
  EXPECT_EQ(seen_[0].lines, (std::vector<std::wstring>{L"Monitor Name:KVN First, Adapter ID:0, DisplayID:0",
                                                       L"Monitor Name:KVN Second, Adapter ID:0, DisplayID:1"}));
  // Clearing the recordings leaves only the write's own driver call to compare.
  test::ForgetRecorded();
  EXPECT_EQ(I2CWriteByte(0x94, 0, 0), COMM_OK);
  EXPECT_EQ(test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get"),
            std::vector<std::string>{"adapter 0 display 1 option 0x0 command 0 send 94 00 00 receive 0"});
  // The chosen device text is not written back, so a later detection asks again instead of reusing
  // this choice.
  EXPECT_EQ(settings_.Section("DdcLink")["GFX_SelectDeviceInfo"], "");
}

TEST_F(DdcLinkChoice, TheUserIsAskedOnceNotAfterEachDeviceCount) {
  settings_.Write("[DdcLink]\nGFX_MultiKVMonitorSel=1\n");
  host_.scripts = {Pick(1, IDOK)};
  // Two rounds of write and count, with a script holding one answer: if GetDeviceCount reopened
  // the dialog or changed the device, round two would miss display 1 or seen_ would grow.
  for (int round = 0; round < 2; ++round) {
    test::ForgetRecorded();
    EXPECT_EQ(I2CWriteByte(0x94, 0, 0), COMM_OK) << round;
    EXPECT_EQ(test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get").back(),
              "adapter 0 display 1 option 0x0 command 0 send 94 00 00 receive 0")
        << round;
    EXPECT_EQ(GetDeviceCount(), 2) << round;
  }
  EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(DdcLinkChoice, UserSelectModeNeverChooses) {
  settings_.Write("[DdcLink]\nGFX_MultiMonitorSel=2\n");
  // GFX_MultiMonitorSel=2 without the KV selection yields no device, and the empty templates list
  // shows no dialog was built.
  EXPECT_EQ(InitialDev(), ERR_GFX_NO_GRAPHICS);
  EXPECT_TRUE(host_.templates.empty());
}

TEST_F(DdcLinkChoice, ManualDetectionStopsForSeveralCandidatesEvenWhenTheChoiceFails) {
  // Manual detection of type 2 with GFX_StopIsp=1 meets two candidates and stops with
  // ERR_COMM_MULTI_DEVICE although GFX_MultiMonitorSel=2 could not choose either.
  settings_.Write("[DdcLink]\nGFX_DetctType=2\nGFX_GraphicsType=2\nGFX_StopIsp=1\nGFX_MultiMonitorSel=2\n");
  EXPECT_EQ(InitialDev(), ERR_COMM_MULTI_DEVICE);
}

}  // namespace
