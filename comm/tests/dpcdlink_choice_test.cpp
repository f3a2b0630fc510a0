// DpcdLink's frame linked into the test, with a scripted UI host answering
// its dialogs: the device choice where the user is asked, and the routing of
// transfers to the device chosen.
#include <gtest/gtest.h>

#include "comm/comm_app.h"
#include "comm_test.h"
#include "selection_answer.h"

namespace {

using Strings = std::vector<std::string>;

// The two lines the selection dialog is expected to list for the two displays loaded in SetUp, in
// display order.
const wchar_t* kFirstLine = L"Monitor Name:KVN First, DisplayManufacturerName:KVN, Adapter ID:0, DisplayID:0";
const wchar_t* kSecondLine = L"Monitor Name:KVN Second, DisplayManufacturerName:KVN, Adapter ID:0, DisplayID:1";
// The second line as narrow text, the form in which the choice is recorded in the settings file.
const char* kSecondInfo = "Monitor Name:KVN Second, DisplayManufacturerName:KVN, Adapter ID:0, DisplayID:1";

class DpcdLinkChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT_TRUE stops SetUp when the attach fails, before any machine is loaded or any settings
    // path is set.
    ASSERT_TRUE(AfxDllProcessAttach(GetModuleHandleW(nullptr)));
    // One AMD adapter, index 0, with two scaler displays, so every choice in this fixture meets
    // two candidates unless a test loads another machine.
    test::LoadMachine(
        test::Machine({test::AmdAdapter(0, {test::ScalerDisplay("KVN First"), test::ScalerDisplay("KVN Second")})}));
    // InitialDev reads this fixture's file, so each test sets its options with settings_.Write
    // before calling it.
    SetSettingFilePath(settings_.Path().c_str());
  }
  // Returns the last ADL block-access call a one-byte write produced, cut before " option", e.g.
  // "adapter 0 display 1". It returns "none" when the write fails or reaches no ADL call. Recorded
  // calls are forgotten first, so only this write counts.
  std::string AddressedDisplay() {
    test::ForgetRecorded();
    if (I2CWriteByte(0x94, 0, 0) != COMM_OK) return "none";
    const auto calls = test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get");
    return calls.empty() ? "none" : calls.back().substr(0, calls.back().find(" option"));
  }

  test::Settings settings_;
  ScriptedUiHost host_;
  std::vector<SelectionDialogSeen> seen_;
  // Builds a script that selects the given zero-based line and presses the button, recording what
  // the dialog showed into seen_.
  ScriptedUiHost::Script Pick(int line, int button) { return PickLine(line, button, seen_); }
};

TEST_F(DpcdLinkChoice, TheUsersPickIsTakenRecordedAndRememberedNextTime) {
  settings_.Write("[DpcdLink]\nAUX_MutiKVMonitorSelect=1\n");
  host_.scripts = {Pick(1, IDOK)};
  EXPECT_EQ(InitialDev(), COMM_OK);
  EXPECT_EQ(host_.templates, std::vector<UINT>{3001});
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(std::make_pair(seen_[0].graphicsType, seen_[0].intelSdk), std::make_pair(2, 2));
  EXPECT_EQ(seen_[0].lines, (std::vector<std::wstring>{kFirstLine, kSecondLine}));
  EXPECT_EQ(seen_[0].selected, 0);
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_SelectDeviceInfo"], kSecondInfo);
  EXPECT_EQ(AddressedDisplay(), "adapter 0 display 1");

  ReleaseDev();
  EXPECT_EQ(InitialDev(), COMM_OK);  // no dialog: the remembered device is there
  // Still one template, so the second InitialDev opened no dialog.
  EXPECT_EQ(host_.templates.size(), 1u);
  EXPECT_EQ(AddressedDisplay(), "adapter 0 display 1");
}

TEST_F(DpcdLinkChoice, CancelOrAnIndexOutsideTheListFailsTheChoice) {
  settings_.Write("[DpcdLink]\nAUX_MutiKVMonitorSelect=1\n");
  // One script per InitialDev call: cancel on the first call, then index 2 on the second, which is
  // past the two lines.
  host_.scripts = {Pick(0, IDCANCEL), Pick(2, IDOK)};
  EXPECT_EQ(InitialDev(), ERR_AUX_NO_GRAPHICS);
  EXPECT_EQ(InitialDev(), ERR_AUX_NO_GRAPHICS);
  // Neither failed choice records anything.
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_SelectDeviceInfo"], "");
}

TEST_F(DpcdLinkChoice, AnUnknownRememberedDeviceIsForgottenAndTheUserAsked) {
  // The remembered text matches neither display, so the dialog opens, and the cancel leaves the
  // entry emptied.
  settings_.Write("[DpcdLink]\nAUX_MutiKVMonitorSelect=1\nAUX_SelectDeviceInfo=Monitor Name:Gone\n");
  host_.scripts = {Pick(1, IDCANCEL)};
  EXPECT_EQ(InitialDev(), ERR_AUX_NO_GRAPHICS);
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_SelectDeviceInfo"], "");
}

TEST_F(DpcdLinkChoice, UserSelectModeAsksEvenForOneCandidate) {
  test::LoadMachine(test::Machine({test::AmdAdapter(0, {test::ScalerDisplay("KVN Only")})}));
  // Mode 2 asks even though the single display is the only candidate. AUX_RecordSelectDevice=0
  // keeps the pick out of the file.
  settings_.Write("[DpcdLink]\nAUX_MutiMonitorSelect=2\nAUX_RecordSelectDevice=0\n");
  host_.scripts = {Pick(0, IDOK)};
  EXPECT_EQ(InitialDev(), COMM_OK);
  EXPECT_EQ(host_.templates.size(), 1u);
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_SelectDeviceInfo"], "");  // not recorded
}

TEST_F(DpcdLinkChoice, ManualDetectionWithTheStopOptionStopsAfterTheChoice) {
  settings_.Write("[DpcdLink]\nAUX_DetctType=2\nAUX_GraphicsType=2\nAUX_StopIsp=1\nAUX_MutiKVMonitorSelect=1\n");
  // The first script picks the second display; the second script cancels the next call's dialog.
  host_.scripts = {Pick(1, IDOK), Pick(1, IDCANCEL)};
  // With AUX_StopIsp=1, a successful choice still ends InitialDev with ERR_COMM_MULTI_DEVICE.
  EXPECT_EQ(InitialDev(), ERR_COMM_MULTI_DEVICE);
  // The same text is written again so the second call starts from the same options whatever the
  // first call saved.
  settings_.Write("[DpcdLink]\nAUX_DetctType=2\nAUX_GraphicsType=2\nAUX_StopIsp=1\nAUX_MutiKVMonitorSelect=1\n");
  EXPECT_EQ(InitialDev(), ERR_AUX_NO_GRAPHICS);
}

TEST_F(DpcdLinkChoice, TransfersGoToTheChosenDeviceWhateverTheGraphicsTypeSaysLater) {
  settings_.Write("[DpcdLink]\nAUX_MutiKVMonitorSelect=1\n");
  host_.scripts = {Pick(1, IDOK)};
  ASSERT_EQ(InitialDev(), COMM_OK);
  // The values include 0 and 7, which are not named graphics types; the stored choice, not the
  // option, must route every write.
  for (int type : {GRAPHICS_INTEL, GRAPHICS_NVIDIA, 0, 7}) {
    g_CommOption.GraphicsType = type;  // as an option dialog edits it
    EXPECT_EQ(AddressedDisplay(), "adapter 0 display 1") << type;
    EXPECT_EQ(GetDisplayCount(), 2) << type;
  }
  // Recorded calls are forgotten first so the count below covers only ReleaseDev.
  test::ForgetRecorded();
  EXPECT_EQ(ReleaseDev(), COMM_OK);
  EXPECT_EQ(test::Recorded("adl", "ADL_Main_Control_Destroy").size(), 1u);
  // Still one dialog: neither the loop nor the release asks the user again.
  EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(DpcdLinkChoice, EnterTakesTheFirstLineUntouched) {
  settings_.Write("[DpcdLink]\nAUX_MutiKVMonitorSelect=1\n");
  // No line is clicked, so Enter confirms the preselected first line.
  host_.scripts = {[](ScriptedDialog& user) { user.PressEnter(); }};
  EXPECT_EQ(InitialDev(), COMM_OK);
  EXPECT_EQ(AddressedDisplay(), "adapter 0 display 0");
}

TEST_F(DpcdLinkChoice, AGraphicsTypeWithoutAListShowsNoLine) {
  host_.scripts = {[](ScriptedDialog& user) {
    EXPECT_TRUE(user.Lines(CMultiKVMonitorSelDlg::IDC_DEVICE_LIST).empty());
    user.Click(IDOK);
  }};
  // Built directly with graphics type 7 rather than through InitialDev.
  CMultiKVMonitorSelDlg dialog(7, 0);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // OK on an empty list still reports index 0.
  EXPECT_EQ(dialog.m_nSelectedIndex, 0);
}

// A remembered choice on two Intel adapters, of two models or identical
// cards, whose outputs on the Control Library may give one information text.
class DpcdLinkIntelChoice : public DpcdLinkChoice, public ::testing::WithParamInterface<bool> {
 protected:
  // GetParam picks identical cards or two models, and secondIndex goes to TwoIntelAdapters with
  // it. Auto-detection off with AUX_IntelSDKType=2 fixes the SDK, which the option dialog shows as
  // IGCL.
  void Remember(int secondIndex, const std::string& info) {
    test::LoadMachine(test::TwoIntelAdapters(GetParam(), secondIndex));
    settings_.Write("[DpcdLink]\nAUX_bAutoDetectIntelSDK=0\nAUX_IntelSDKType=2\nAUX_MutiKVMonitorSelect=1\n"
                    "AUX_SelectDeviceInfo=" + info + "\n");
  }
  // The output that a one-byte write reaches; "none" when it fails.
  static std::string ReachedOutput() {
    test::ForgetRecorded();
    if (I2CWriteByte(0x94, 0, 0) != COMM_OK) return "none";
    const auto calls = test::Recorded("igcl", "ctlAUXAccess");
    // The call text is cut before " size", e.g. "output 0x2001".
    return calls.empty() ? "none" : calls.back().substr(0, calls.back().find(" size"));
  }
};

// The text names both outputs: the user is asked each time, and each pick reaches its own monitor.
TEST_P(DpcdLinkIntelChoice, ARememberedTextThatNamesBothOutputsAsksTheUser) {
  // With secondIndex 0, this text fits an output on each adapter, so it cannot pick one output
  // alone.
  const std::string info = test::IntelOutputInfo(0, 1);
  Remember(0, info);
  host_.scripts = {Pick(1, IDOK), Pick(0, IDOK)};
  ASSERT_EQ(InitialDev(), COMM_OK);
  EXPECT_EQ(ReachedOutput(), "output 0x2001");
  // The recorded text stays the same, since both lines carry it.
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_SelectDeviceInfo"], info);
  ReleaseDev();
  ASSERT_EQ(InitialDev(), COMM_OK);
  EXPECT_EQ(ReachedOutput(), "output 0x1001");
  ASSERT_EQ(seen_.size(), 2u);
  // Both lines show the same text, widened from the narrow info.
  EXPECT_EQ(seen_[1].lines, std::vector<std::wstring>(2, std::wstring(info.begin(), info.end())));
}

TEST_P(DpcdLinkIntelChoice, ARememberedTextTakesTheOneOutputItNamesUnasked) {
  // With secondIndex 1, each text names one output: IntelOutputInfo(0, 1) reaches 0x1001 and
  // IntelOutputInfo(1, 1) reaches 0x2002.
  const std::pair<std::string, std::string> remembered[] = {{test::IntelOutputInfo(0, 1), "output 0x1001"},
                                                            {test::IntelOutputInfo(1, 1), "output 0x2002"}};
  for (const auto& [info, output] : remembered) {
    Remember(1, info);
    ASSERT_EQ(InitialDev(), COMM_OK) << info;
    EXPECT_EQ(ReachedOutput(), output) << info;
  }
  // Neither round opened a dialog.
  EXPECT_TRUE(host_.templates.empty());
}

// Names the instances after the parameter: true is IdenticalCards, false is TwoModels.
INSTANTIATE_TEST_SUITE_P(Intel, DpcdLinkIntelChoice, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "IdenticalCards" : "TwoModels"); });

}  // namespace
