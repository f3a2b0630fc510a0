// Detection and device choice behind AMD graphics, through the exports: no
// driver, no candidate, one, several (with the multi-device stop), the
// remembered and target device texts, the candidate test's checks, and what
// a failed or repeated detection leaves.
#include <gtest/gtest.h>

#include "comm/result_codes.h"
#include "comm_test.h"
#include "sim/world.h"

namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

// DpcdLink's device text; DdcLink's own texts in the last test say "Manufacturer Name" instead of
// "DisplayManufacturerName".
const char* kFirstInfo = "Monitor Name:KVN First, DisplayManufacturerName:KVN, Adapter ID:0, DisplayID:0";
const char* kSecondInfo = "Monitor Name:KVN Second, DisplayManufacturerName:KVN, Adapter ID:0, DisplayID:1";

std::string TwoScalers() {
  return test::Machine({test::AmdAdapter(0, {test::ScalerDisplay("KVN First"), test::ScalerDisplay("KVN Second")})});
}

std::string OneDisplay(json display) { return test::Machine({test::AmdAdapter(0, {display})}); }

// The cast to unsigned char keeps toupper defined for bytes above 0x7F, which a plain char would
// pass as negative.
std::string Upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class Detection : public ::testing::Test {
 protected:
  // An empty settings string leaves the file as the previous step left it, which several tests
  // rely on to detect twice against changed files.
  void Use(const std::string& machine, const std::string& settings = "") {
    test::LoadMachine(machine);
    if (!settings.empty()) settings_.Write(settings);
    dpcd_.SetSettingFilePath(settings_.Path().c_str());
    test::ForgetRecorded();
  }
  // The display the next transfer reaches, as "adapter A display D".
  std::string AddressedDisplay() {
    test::ForgetRecorded();
    BYTE value = 0;
    // A write to slave 0x94 is used as a marker; its recorded driver call is cut before " option",
    // giving for example "adapter 0 display 1".
    if (dpcd_.I2CWriteByte(0x94, 0x00, value) != COMM_OK) return "none";
    const auto calls = test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get");
    // "none" covers both a failed write and a write that reached no AMD call.
    return calls.empty() ? "none" : calls.back().substr(0, calls.back().find(" option"));
  }
  std::map<std::string, std::string> Saved() const { return settings_.Section("DpcdLink"); }

  test::Settings settings_;
  test::Plugin dpcd_{L"DpcdLink.dll"};
};

// Without the AMD driver both plug-ins fail with their own no-graphics codes, no ADL call is made,
// and the device count is 0.
TEST_F(Detection, WithoutAnAmdDriverNoGraphicsIsFound) {
  Use(test::MachineWithoutAmd());
  EXPECT_EQ(dpcd_.InitialDev(), ERR_AUX_NO_GRAPHICS);
  test::Plugin ddc(L"DdcLink.dll");
  ddc.SetSettingFilePath(settings_.Path().c_str());
  EXPECT_EQ(ddc.InitialDev(), ERR_GFX_NO_GRAPHICS);
  EXPECT_TRUE(test::Recorded("adl").empty());
  EXPECT_EQ(dpcd_.GetDeviceCount(), 0);
}

// Without the fixture's plug-in, which would keep its module (and so its
// AMD library) loaded.
TEST(AmdUnload, TheAmdLibraryIsFreedWhenThePluginIsUnloaded) {
  test::LoadMachine(OneDisplay(test::ScalerDisplay("KVN First")));
  test::Settings settings;
  // The inner scope ends each plug-in's lifetime: the AMD library must be loaded while the plug-in
  // exists and gone once it is destroyed.
  for (const wchar_t* file : {L"DpcdLink.dll", L"DdcLink.dll"}) {
    {
      test::Plugin plugin(file);
      plugin.SetSettingFilePath(settings.Path().c_str());
      ASSERT_EQ(plugin.InitialDev(), COMM_OK);
      ASSERT_NE(GetModuleHandleW(L"atiadlxx.dll"), nullptr);
    }
    EXPECT_EQ(GetModuleHandleW(L"atiadlxx.dll"), nullptr) << file;
  }
}

TEST_F(Detection, TheSecondLibraryNameServesWhenTheFirstIsMissing) {
  json machine = json::parse(OneDisplay(test::ScalerDisplay("KVN First")));
  // The machine offers only atiadlxy.dll, so success proves the fallback name is tried and the
  // first name is never loaded.
  machine["drivers"]["amd"]["libraries"] = {"atiadlxy.dll"};
  Use(machine.dump());
  EXPECT_EQ(dpcd_.InitialDev(), COMM_OK);
  EXPECT_NE(GetModuleHandleW(L"atiadlxy.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleW(L"atiadlxx.dll"), nullptr);
}

TEST_F(Detection, ADisplayWithoutAScalerIsNoCandidate) {
  // An empty slave list makes the scaler answer no probe, so the display yields no candidate.
  Use(OneDisplay(test::ScalerDisplay("Plain", {})));
  EXPECT_EQ(dpcd_.InitialDev(), ERR_AUX_NO_GRAPHICS);
  EXPECT_EQ(Saved()["AUX_DetectedDeviceCount"], "0");
  // Every slave of the probe table was asked, in order, at sub-address 0x23.
  Strings probed;
  for (const auto& call : test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get"))
    if (call.find("receive 0") != std::string::npos) probed.push_back(call.substr(call.find("send ") + 5, 5));
  EXPECT_EQ(probed, (Strings{"94 23", "64 23", "54 23", "FC 23", "98 23", "9C 23", "90 23"}));
}

TEST_F(Detection, OneScalerIsTakenAndItsKeysWritten) {
  Use(OneDisplay(test::ScalerDisplay("KVN First")));
  EXPECT_EQ(dpcd_.InitialDev(), COMM_OK);
  EXPECT_EQ(Saved()["AUX_DetectedDeviceCount"], "1");
  EXPECT_EQ(Saved()["AUX_DetectedDeviceInfo_0"], kFirstInfo);
  EXPECT_EQ(Saved()["AUX_GraphicsType"], "2");
  EXPECT_EQ(dpcd_.GetDisplayCount(), 1);
}

// The first adapter's three displays are each left out, being inactive, on logical adapter 5, or
// detached, so the scaler on adapter 1 becomes candidate 0.
TEST_F(Detection, TheOnlyScalerOnTheSecondAdapterIsFoundPastDiscardedDisplays) {
  json unmapped = test::ScalerDisplay("Unmapped");
  unmapped["active"] = false;
  json elsewhere = test::ScalerDisplay("Elsewhere");
  elsewhere["logical_adapter"] = 5;
  json disconnected = test::ScalerDisplay("Disconnected");
  disconnected["attached"] = false;
  disconnected["index"] = 2;
  Use(test::Machine({test::AmdAdapter(0, {unmapped, elsewhere, disconnected}),
                        test::AmdAdapter(1, {test::ScalerDisplay("KVN Scaler")})}));
  EXPECT_EQ(dpcd_.InitialDev(), COMM_OK);
  EXPECT_EQ(Saved()["AUX_DetectedDeviceCount"], "1");
  EXPECT_EQ(Saved()["AUX_DetectedDeviceInfo_0"],
            "Monitor Name:KVN Scaler, DisplayManufacturerName:KVN, Adapter ID:1, DisplayID:0");
  EXPECT_EQ(AddressedDisplay(), "adapter 1 display 0");
}

TEST_F(Detection, SeveralScalersGiveTheFirstUnlessTheStopOptionIsSet) {
  Use(TwoScalers());
  EXPECT_EQ(dpcd_.InitialDev(), COMM_OK);
  EXPECT_EQ(Saved()["AUX_DetectedDeviceCount"], "2");
  EXPECT_EQ(Saved()["AUX_DetectedDeviceInfo_1"], kSecondInfo);
  // With no stop option the first of the two scalers is addressed.
  EXPECT_EQ(AddressedDisplay(), "adapter 0 display 0");

  settings_.Write("[DpcdLink]\nAUX_StopIsp=1\n");
  // The same plug-in now stops, and its earlier success is not kept.
  EXPECT_EQ(dpcd_.InitialDev(), ERR_COMM_MULTI_DEVICE);
  // The plug-in is left uninitialised, even after the earlier success: each
  // transfer detects again and stops again, and nothing reaches the scalers.
  test::ForgetRecorded();
  BYTE value = 1;
  EXPECT_EQ(dpcd_.I2CWrite(0x94, 0x10, 1, &value), ERR_COMM_MULTI_DEVICE);
  // Every recorded call is a detection probe; the 94 10 write itself never reaches the driver.
  for (const auto& call : test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get"))
    EXPECT_EQ(call.find("send 94 10"), std::string::npos) << call;  // only probes
  EXPECT_EQ(dpcd_.GetDisplayCount(), 0);
  // With no device list, selecting index 0 also returns 0.
  EXPECT_EQ(dpcd_.SelectDisplayByIndex(0), 0);
}

// Automatic detection ends with the first vendor that has a candidate, and
// only that vendor's list counts for the stop.
TEST_F(Detection, OneAmdAndOneNvidiaScalerGiveAmdWithOrWithoutTheStopOption) {
  const std::string machine = test::Machine(
      {test::AmdAdapter(0, {test::ScalerDisplay("KVN First")}), test::NvidiaAdapter({test::ScalerDisplay("KVN Nv")})});
  // The AMD scaler wins with the stop option off and on, and only one candidate is counted, so
  // NVIDIA's scaler never meets the stop.
  for (const char* stop : {"0", "1"}) {
    Use(machine, std::string("[DpcdLink]\nAUX_StopIsp=") + stop + "\n");
    EXPECT_EQ(dpcd_.InitialDev(), COMM_OK) << "StopIsp " << stop;
    EXPECT_EQ(Saved()["AUX_GraphicsType"], "2") << "StopIsp " << stop;
    EXPECT_EQ(Saved()["AUX_DetectedDeviceCount"], "1") << "StopIsp " << stop;
    EXPECT_EQ(AddressedDisplay(), "adapter 0 display 0") << "StopIsp " << stop;
  }
  // NVIDIA's list of an earlier manual detection does not count either.
  Use(machine, "[DpcdLink]\nAUX_DetctType=2\nAUX_GraphicsType=3\n");
  ASSERT_EQ(dpcd_.InitialDev(), COMM_OK);
  Use(machine, "[DpcdLink]\nAUX_StopIsp=1\n");
  EXPECT_EQ(dpcd_.InitialDev(), COMM_OK);
  EXPECT_EQ(Saved()["AUX_GraphicsType"], "2");
}

TEST_F(Detection, DdcLinkStopsForSeveralScalersToo) {
  Use(TwoScalers(), "[DdcLink]\nGFX_StopIsp=1\n");
  test::Plugin ddc(L"DdcLink.dll");
  ddc.SetSettingFilePath(settings_.Path().c_str());
  // DdcLink stops for two scalers as well and still writes the count 2 under its GFX_ keys.
  EXPECT_EQ(ddc.InitialDev(), ERR_COMM_MULTI_DEVICE);
  EXPECT_EQ(settings_.Section("DdcLink")["GFX_DetectedDeviceCount"], "2");
}

TEST_F(Detection, TheRememberedDeviceIsFoundWithoutRegardToCase) {
  // The remembered text is upper-cased, yet it matches the second display, DisplayID 1.
  Use(TwoScalers(), "[DpcdLink]\nAUX_MutiKVMonitorSelect=1\nAUX_SelectDeviceInfo=" + Upper(kSecondInfo) + "\n");
  EXPECT_EQ(dpcd_.InitialDev(), COMM_OK);
  EXPECT_EQ(AddressedDisplay(), "adapter 0 display 1");
}

TEST_F(Detection, TheTargetDeviceIsChosenWithoutRegardToCase) {
  Use(TwoScalers(), "[DpcdLink]\nAUX_MutiKVMonitorSelect=2\nAUX_TargetDeviceInfo=" + Lower(kSecondInfo) + "\n");
  EXPECT_EQ(dpcd_.InitialDev(), COMM_OK);
  EXPECT_EQ(AddressedDisplay(), "adapter 0 display 1");

  // A target text that matches no candidate leaves no device, so initialisation fails with no
  // graphics.
  settings_.Write("[DpcdLink]\nAUX_MutiKVMonitorSelect=2\nAUX_TargetDeviceInfo=Monitor Name:Absent\n");
  EXPECT_EQ(dpcd_.InitialDev(), ERR_AUX_NO_GRAPHICS);
}

TEST_F(Detection, DdcLinkChoosesTheTargetDeviceToo) {
  // DdcLink's target text uses its own wording, "manufacturer name", and is lower-cased; it still
  // selects display 1.
  Use(TwoScalers(), "[DdcLink]\nGFX_MultiKVMonitorSel=2\nGFX_TargetDeviceInfo=monitor name:kvn second, "
                    "manufacturer name:kvn, adapter id:0, displayid:1\n");
  test::Plugin ddc(L"DdcLink.dll");
  ddc.SetSettingFilePath(settings_.Path().c_str());
  EXPECT_EQ(ddc.InitialDev(), COMM_OK);
  test::ForgetRecorded();
  EXPECT_EQ(ddc.I2CWriteByte(0x94, 0, 0), COMM_OK);
  EXPECT_EQ(test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get"),
            Strings{"adapter 0 display 1 option 0x0 command 0 send 94 00 00 receive 0"});
}

TEST_F(Detection, FirstAttachableDisplayIsTakenWithoutProbeOrCandidates) {
  // With AUX_MutiMonitorSelect=0 the first attachable display is taken directly: no AUX traffic,
  // count 0, no info keys, and GetDeviceCount also gives 0.
  Use(OneDisplay(test::ScalerDisplay("Plain", {0x94})), "[DpcdLink]\nAUX_MutiMonitorSelect=0\n");
  EXPECT_EQ(dpcd_.InitialDev(), COMM_OK);
  EXPECT_TRUE(test::Recorded("aux").empty());
  EXPECT_EQ(Saved()["AUX_DetectedDeviceCount"], "0");
  EXPECT_EQ(Saved().count("AUX_DetectedDeviceInfo_0"), 0u);
  EXPECT_EQ(AddressedDisplay(), "adapter 0 display 0");
  EXPECT_EQ(dpcd_.GetDeviceCount(), 0);
}

TEST_F(Detection, SelectByIndexTakesAndRecordsTheCandidate) {
  Use(TwoScalers());
  // A negative index is refused before any detection.
  EXPECT_EQ(dpcd_.SelectDisplayByIndex(-1), 0);
  EXPECT_TRUE(test::Recorded("adl").empty());
  EXPECT_FALSE(settings_.Exists());
  // GetDisplayCount detects and finds the two scalers; valid indices are then 0 and 1, so -1 and 2
  // return 0.
  EXPECT_EQ(dpcd_.GetDisplayCount(), 2);
  EXPECT_EQ(dpcd_.SelectDisplayByIndex(-1), 0);
  EXPECT_EQ(dpcd_.SelectDisplayByIndex(2), 0);
  // Index 1 is taken and its text saved as AUX_SelectDeviceInfo, so the next transfer reaches
  // display 1.
  EXPECT_EQ(dpcd_.SelectDisplayByIndex(1), 1);
  EXPECT_EQ(Saved()["AUX_SelectDeviceInfo"], kSecondInfo);
  EXPECT_EQ(AddressedDisplay(), "adapter 0 display 1");
}

TEST_F(Detection, DeviceCountEnumeratesApartAndTheDeviceInUseStaysInUse) {
  Use(TwoScalers());
  ASSERT_EQ(dpcd_.InitialDev(), COMM_OK);  // the first scaler; the walk ended on the second
  EXPECT_EQ(dpcd_.GetDeviceCount(), 2);
  EXPECT_EQ(Saved()["AUX_DetectedDeviceCount"], "2");
  EXPECT_EQ(AddressedDisplay(), "adapter 0 display 0");
  // AddressedDisplay cleared the recordings, so this shows that neither the write nor the count
  // started a fresh ADL session.
  EXPECT_TRUE(test::Recorded("adl", "ADL_Main_Control_Create").empty());  // no detection again
  EXPECT_EQ(dpcd_.GetDisplayCount(), 2);

  // A scaler less: the count says so; the list the device was chosen from stays.
  Use(OneDisplay(test::ScalerDisplay("KVN First")));
  EXPECT_EQ(dpcd_.GetDeviceCount(), 1);
  EXPECT_EQ(dpcd_.GetDisplayCount(), 2);
  EXPECT_EQ(AddressedDisplay(), "adapter 0 display 0");
}

TEST_F(Detection, EveryKeyIsReadAgainAtEachDetection) {
  Use(OneDisplay(test::ScalerDisplay("KVN First")));
  ASSERT_EQ(dpcd_.InitialDev(), COMM_OK);
  // A key absent from the file is written back with its value, here detection type 1.
  EXPECT_EQ(Saved()["AUX_DetctType"], "1");

  // Manual detection of the NVIDIA driver, which this machine lacks.
  settings_.Write("[DpcdLink]\nAUX_DetctType=2\nAUX_GraphicsType=3\n");
  // Manual NVIDIA detection on a machine without NVIDIA fails, and the graphics type 3 is still
  // written back.
  EXPECT_EQ(dpcd_.InitialDev(), ERR_AUX_NO_GRAPHICS);
  EXPECT_EQ(Saved()["AUX_GraphicsType"], "3");

  settings_.Write("[DpcdLink]\nAUX_DetctType=2\nAUX_GraphicsType=2\n");
  // Switching the manual type to AMD succeeds, so the type was read again rather than cached.
  EXPECT_EQ(dpcd_.InitialDev(), COMM_OK);
}

// A row of the candidate table: settings lines appended under [DpcdLink], the display to test, and
// whether it must be accepted (COMM_OK) or refused (ERR_AUX_NO_GRAPHICS).
struct CandidateCheck {
  const char* name;
  const char* settings;
  json display;
  bool accepted;
  bool nvidia = false;  // behind NVIDIA graphics, else AMD
};

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const CandidateCheck& c, std::ostream* os) { *os << c.name; }

class CandidateChecks : public Detection, public ::testing::WithParamInterface<CandidateCheck> {};

TEST_P(CandidateChecks, AcceptOrRefuseTheDisplay) {
  const json& display = GetParam().display;
  Use(GetParam().nvidia ? test::Machine({test::NvidiaAdapter({display})}) : OneDisplay(display),
      std::string("[DpcdLink]\n") + GetParam().settings);
  EXPECT_EQ(dpcd_.InitialDev(), GetParam().accepted ? COMM_OK : ERR_AUX_NO_GRAPHICS);
}

// A scaler display with given sink and branch OUIs; slaves defaults to answering at 0x94 only.
json WithOuis(const char* sink, const char* branch, std::vector<int> slaves = {0x94}) {
  json d = test::ScalerDisplay("KVN", std::move(slaves));
  d["sink_oui"] = sink;
  d["branch_oui"] = branch;
  return d;
}

json WithDpcd(const char* at, const char* bytes) {
  json d = test::ScalerDisplay("KVN");
  d["dpcd"] = {{{"at", at}, {"bytes", bytes}}};
  return d;
}

// Worked examples: AUX_ExtarSlaveAddress=110 is 0x6E and 148 is 0x94; AUX_SPDPCDStartAddr=768 is
// 0x300 and 256 is 0x100; spaces and commas in AUX_SPDPCDData are skipped, so " 12 34,56 " gives
// 12 34 56; the odd digit count of "1 2 3" is refused; "0aFf" reads as 0A FF.
const CandidateCheck kCandidateChecks[] = {
    {"SinkOuiOfTheMaker", "", WithOuis(test::kMakerOui, "00 00 00"), true},
    {"BranchOuiOfTheMaker", "", WithOuis("11 22 33", test::kMakerOui), true},
    {"NoOuiOfTheMaker", "", WithOuis("11 22 33", "44 55 66"), false},
    {"NoOuiCheck", "AUX_CheckDpcdTable=0\n", WithOuis("11 22 33", "44 55 66"), true},
    {"TranslatorWithEmptySink", "AUX_CheckBranchOUIOnly=1\n", WithOuis("00 00 00", test::kMakerOui), true},
    {"TranslatorBesideAnotherSink", "AUX_CheckBranchOUIOnly=1\n", WithOuis("11 22 33", test::kMakerOui), false},
    {"BranchOnlyIgnoresTheSink", "AUX_CheckBranchOUIOnly=2\n", WithOuis(test::kMakerOui, "00 00 00"), false},
    {"HdmiHasNoDpcd", "", [] { json d = test::ScalerDisplay("HDMI"); d["connector"] = "hdmi-a"; return d; }(), false},
    {"NoProbeWithoutTheSlaveCheck", "AUX_CheckSlaveAddress=0\n", WithOuis(test::kMakerOui, "00 00 00", {}), true},
    {"ExtraSlaveAddress", "AUX_CheckExtarSlaveAddress=1\nAUX_ExtarSlaveAddress=110\n",
     WithOuis(test::kMakerOui, "00 00 00", {0x6E}), true},
    {"OnlyTheExtraSlaveAddress", "AUX_CheckExtarSlaveAddress=1\nAUX_OnlyUseExtarSlaveAddress=1\nAUX_ExtarSlaveAddress=110\n",
     WithOuis(test::kMakerOui, "00 00 00", {0x94}), false},
    {"OnlyExtraButNotChecked", "AUX_OnlyUseExtarSlaveAddress=1\nAUX_ExtarSlaveAddress=148\n",
     WithOuis(test::kMakerOui, "00 00 00", {0x94}), false},
    {"NvidiaNoProbeWithoutTheSlaveCheck", "AUX_CheckSlaveAddress=0\n", WithOuis(test::kMakerOui, "00 00 00", {}), true,
     true},
    {"NvidiaOnlyExtraButNotChecked", "AUX_OnlyUseExtarSlaveAddress=1\nAUX_ExtarSlaveAddress=148\n",
     WithOuis(test::kMakerOui, "00 00 00", {0x94}), false, true},
    {"SpecificDpcdBytesHeld", "AUX_CheckSpecificDPCD=1\nAUX_SPDPCDStartAddr=768\nAUX_SPDPCDData= 12 34,56 \n",
     WithDpcd("0x300", "12 34 56"), true},
    {"SpecificDpcdBytesDiffer", "AUX_CheckSpecificDPCD=1\nAUX_SPDPCDStartAddr=768\nAUX_SPDPCDData=12 34,56\n",
     WithDpcd("0x300", "12 34 57"), false},
    {"SpecificDpcdOddDigits", "AUX_CheckSpecificDPCD=1\nAUX_SPDPCDStartAddr=768\nAUX_SPDPCDData=1 2 3\n",
     WithDpcd("0x300", "01 02"), false},
    {"SpecificDpcdEmpty", "AUX_CheckSpecificDPCD=1\n", WithDpcd("0x300", "00"), false},
    {"SpecificDpcdDigitsAreHex", "AUX_CheckSpecificDPCD=1\nAUX_SPDPCDStartAddr=256\nAUX_SPDPCDData=0aFf\n",
     WithDpcd("0x100", "0A FF"), true},
};

// Each instance is named after its row, so a failure reports for example
// Dpcd/CandidateChecks.AcceptOrRefuseTheDisplay/HdmiHasNoDpcd.
INSTANTIATE_TEST_SUITE_P(Dpcd, CandidateChecks, ::testing::ValuesIn(kCandidateChecks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Detection, OuiCheckJudgesByTheBranchWhenTheSinkReadFails) {
  Use(OneDisplay(WithOuis("11 22 33", test::kMakerOui)));
  // An injected fault makes a native read fail; the display is still accepted, and the single
  // recorded native read is the one at 0x00500.
  sim::World::Get().TheFaults().Add({"amd.native", 0, 1, "fail"});
  EXPECT_EQ(dpcd_.InitialDev(), COMM_OK);
  EXPECT_EQ(test::Recorded("aux", "native-read"), Strings{"amd/0/0 0x00500 4B 56 4E"});
}

TEST_F(Detection, SpecificDpcdComparesAtMostSixteenBytes) {
  std::string digits;
  // Forty hex digits give 20 bytes, while the display holds only 16 at 0x300.
  for (int i = 0; i < 20; ++i) digits += "A5";
  json display = WithDpcd("0x300", "A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5 A5");
  Use(OneDisplay(display), "[DpcdLink]\nAUX_CheckSpecificDPCD=1\nAUX_SPDPCDStartAddr=768\nAUX_SPDPCDData=" + digits + "\n");
  EXPECT_EQ(dpcd_.InitialDev(), COMM_OK);
  // The native read asks for 16 bytes, so only the first 16 of the 20 are compared and the display
  // is accepted.
  EXPECT_EQ(test::Recorded("adl", "ADL_Display_NativeAUXChannel_Access").back(),
            "adapter 0 display 0 size 36 command 2 address 0x00300 count 16");
}

// With GFX_OnlyDetectHDMI=1 only the HDMI display, DisplayID 1, is listed; setting it to 0 and
// detecting again lists both.
TEST_F(Detection, DdcLinkCanKeepOnlyHdmiDisplays) {
  json dp = test::ScalerDisplay("KVN DP");
  json hdmi = test::ScalerDisplay("KVN HDMI");
  hdmi["connector"] = "hdmi-b";
  Use(test::Machine({test::AmdAdapter(0, {dp, hdmi})}), "[DdcLink]\nGFX_OnlyDetectHDMI=1\n");
  test::Plugin ddc(L"DdcLink.dll");
  ddc.SetSettingFilePath(settings_.Path().c_str());
  EXPECT_EQ(ddc.InitialDev(), COMM_OK);
  EXPECT_EQ(settings_.Section("DdcLink")["GFX_DetectedDeviceCount"], "1");
  EXPECT_EQ(settings_.Section("DdcLink")["GFX_DetectedDeviceInfo_0"],
            "Monitor Name:KVN HDMI, Manufacturer Name:KVN, Adapter ID:0, DisplayID:1");

  settings_.Write("[DdcLink]\nGFX_OnlyDetectHDMI=0\n");
  EXPECT_EQ(ddc.InitialDev(), COMM_OK);
  EXPECT_EQ(settings_.Section("DdcLink")["GFX_DetectedDeviceCount"], "2");
}

}  // namespace
