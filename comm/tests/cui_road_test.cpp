// A host loads each plug-in by name and talks to the scaler behind Intel
// graphics through the CUI COM object: its creation, the display devices by
// name and index, the candidate test, the AUX and I2C request records and
// the handling of deferred and incomplete writes, byte for byte as they reach
// the simulated object and bus. The object is registered in the simulated PC
// (Linux); under Wine no CUI class is registered.
#include <gtest/gtest.h>

#include <functional>

#include "comm/result_codes.h"
#include "comm_test.h"
#include "sim/world.h"

namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;
using namespace std::chrono_literals;

// Settings that choose the CUI SDK, with more keys for each section.
std::string CuiOnly(const std::string& dpcd = "AUX_NeedRetry=0\n", const std::string& ddc = "") {
  return "[DpcdLink]\nAUX_bAutoDetectIntelSDK=0\nAUX_IntelSDKType=1\n" + dpcd +
         "[DdcLink]\nGFX_AutoDetectIntelSDK=0\nGFX_IntelSDKType=1\n" + ddc;
}

json Displays(std::vector<json> monitors) { return json::parse(test::Machine({test::IntelAdapter(monitors)}))["displays"]; }

std::string Machine(std::vector<json> monitors, json faults = json::array()) {
  return json{{"displays", Displays(std::move(monitors))}, {"faults", faults}}.dump();
}

std::string Aux(const std::string& request) { return "aux uid 0x100 " + request; }

class CuiRoad : public test::BothPlugins {
 protected:
  void Use(const std::string& machine, const std::string& settings = CuiOnly()) {
    BothPlugins::Use(machine, settings);
  }
  void Detected(test::Plugin& plugin, const std::string& settings = CuiOnly()) {
    BothPlugins::Detected(plugin, Machine({test::WithWordAddressedSlave(test::ScalerDisplay("KVN Q27"))}), settings);
  }
  // From now on, the simulated object answers these faults.
  void Inject(json faults) {
    ASSERT_EQ(sim::World::Get().LoadText(Machine({test::ScalerDisplay("KVN Q27")}, std::move(faults)), "faults"), "");
    test::ForgetRecorded();
  }
};

TEST_F(CuiRoad, DpcdLinkWritesAndReadsInSixteenBytePiecesOfTheAuxRecord) {
  Detected(dpcd_);
  auto data = test::Counting(16, 1);
  ASSERT_EQ(dpcd_.I2CWrite(0x94, 0x10, 16, data.data()), COMM_OK);
  EXPECT_EQ(test::Recorded("cui", "SetDeviceData"),
            (Strings{Aux("op 4 size 16 address 0x94 data 10 " + test::Hex(test::Counting(15, 1))),
                     Aux("op 0 size 1 address 0x94 data 10")}));
  EXPECT_EQ(test::Recorded("aux", "i2c-write"),
            (Strings{"intel/0/0 0x4A MOT 10 " + test::Hex(test::Counting(15, 1)), "intel/0/0 0x4A 10"}));
  test::ForgetRecorded();
  std::vector<BYTE> back(20);
  ASSERT_EQ(dpcd_.I2CRead(0x94, 0x10, 20, back.data()), COMM_OK);
  EXPECT_EQ(std::vector<BYTE>(back.begin(), back.begin() + 16), data);
  EXPECT_EQ(test::Recorded("cui", "SetDeviceData"), Strings{Aux("op 0 size 1 address 0x94 data 10")});
  EXPECT_EQ(test::Recorded("cui", "GetDeviceData"),
            (Strings{Aux("op 5 size 16 address 0x94"), Aux("op 1 size 4 address 0x94")}));
}

TEST_F(CuiRoad, DpcdLinkWordTransfersCurrentReadAndNativeAccess) {
  Detected(dpcd_);
  BYTE word[2] = {0xAA, 0xBB};
  ASSERT_EQ(dpcd_.I2CWordWrite(0x96, 0x1234, 2, word), COMM_OK);
  BYTE back[2] = {};
  ASSERT_EQ(dpcd_.I2CWordRead(0x96, 0x1234, 2, back), COMM_OK);
  EXPECT_EQ(test::Hex({back, back + 2}), "AA BB");
  ASSERT_EQ(dpcd_.I2CCurrentRead(0x96, 1, back), COMM_OK);
  BYTE oui[3] = {};
  ASSERT_EQ(dpcd_.NativeRead(0x400, 3, oui), COMM_OK);
  EXPECT_EQ(test::Hex({oui, oui + 3}), test::kMakerOui);
  ASSERT_EQ(dpcd_.NativeWrite(0x100, 2, word), COMM_OK);
  EXPECT_EQ(test::Recorded("cui", "SetDeviceData"),
            (Strings{Aux("op 0 size 4 address 0x96 data 12 34 AA BB"), Aux("op 0 size 2 address 0x96 data 12 34"),
                     Aux("op 8 size 2 address 0x100 data AA BB")}));
  EXPECT_EQ(test::Recorded("cui", "GetDeviceData"),
            (Strings{Aux("op 1 size 2 address 0x96"), Aux("op 1 size 1 address 0x96"), Aux("op 9 size 3 address 0x400")}));
}

TEST_F(CuiRoad, DdcLinkSendsOneI2cRecordPerTransferAndHasNoCurrentRead) {
  Detected(ddc_);
  auto data = test::Counting(3, 7);
  ASSERT_EQ(ddc_.I2CWrite(0x94, 0x30, 3, data.data()), COMM_OK);
  std::vector<BYTE> back(3);
  ASSERT_EQ(ddc_.I2CRead(0x94, 0x30, 3, back.data()), COMM_OK);
  EXPECT_EQ(back, data);
  EXPECT_EQ(ddc_.I2CCurrentRead(0x94, 2, back.data()), ERR_GFX_UNSUPPORTED);
  EXPECT_EQ(test::Recorded("cui", "SetDeviceData"),
            Strings{"i2c uid 0x100 op 2 size 3 slave 0x94 offset 0x30 flag 1 data 07 08 09"});
  EXPECT_EQ(test::Recorded("cui", "GetDeviceData"), Strings{"i2c uid 0x100 op 1 size 3 slave 0x94 offset 0x30 flag 1"});
}

TEST_F(CuiRoad, DetectionKeepsUsableDevicesWhoseScalerAnswers) {
  json detached = test::ScalerDisplay("KVN Off");
  detached["attached"] = false;
  // Devices of types 4 and 6 are never candidates, whatever answers behind them.
  json type4 = test::ScalerDisplay("KVN Type 4");
  type4["cui_type"] = 4;
  json type6 = test::ScalerDisplay("KVN Type 6");
  type6["cui_type"] = 6;
  Use(Machine({test::ScalerDisplay("KVN First"), detached, test::ScalerDisplay("KVN Silent", {}),
               test::ScalerDisplay("KVN Second", {0x64}), type4, type6,
               test::On("hdmi-a", test::ScalerDisplay("KVN Hdmi"))}));
  EXPECT_EQ(dpcd_.GetDeviceCount(), 2);  // the HDMI device has no DPCD
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_DetectedDeviceInfo_0"],
            "Device Name:\\\\.\\Display1, Primary Monitor Index:0 Monitor UID:256, Device Type:7, Device Status:0x100");
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_DetectedDeviceInfo_1"],
            "Device Name:\\\\.\\Display4, Secondary Monitor Index:0 Monitor UID:259, Device Type:7, Device "
            "Status:0x200");
  EXPECT_EQ(ddc_.GetDeviceCount(), 3);
  EXPECT_EQ(settings_.Section("DdcLink")["GFX_DetectedDeviceInfo_1"],
            "Device Name:\\\\.\\Display4, Index:0, MonitorUid:259, Type:7, Status:0x200");
  EXPECT_EQ(settings_.Section("DdcLink")["GFX_DetectedDeviceInfo_2"],
            "Device Name:\\\\.\\Display7, Index:0, MonitorUid:262, Type:5, Status:0x200");
  settings_.Write(CuiOnly("", "GFX_OnlyDetectHDMI=1\n"));
  EXPECT_EQ(ddc_.GetDeviceCount(), 1);
  EXPECT_EQ(settings_.Section("DdcLink")["GFX_DetectedDeviceInfo_0"],
            "Device Name:\\\\.\\Display7, Index:0, MonitorUid:262, Type:5, Status:0x200");
}

// The multi-monitor modes over a detached scaler (uid 0x100), a display
// without one (0x101) and a scaler at 0x64 and 0x54 (0x102): mode 0 takes the
// first usable device unprobed and lists none; DpcdLink's mode 1 stops
// probing a device at the first table address that answers; DdcLink's mode 2
// probes as mode 1 does and takes no device.
struct CuiMode {
  const char* name;
  bool dpcd;
  std::string settings;
  DWORD code;
  std::string detectedCount;
  Strings probes;       // "uid slave" of each probe at sub-address 0x23, in order
  std::string reached;  // the uid of the next transfer; empty: none is made
};

void PrintTo(const CuiMode& c, std::ostream* out) { *out << c.name; }

Strings EveryAddressOf(const char* uid) {
  Strings probes;
  for (const char* slave : {"0x94", "0x64", "0x54", "0xFC", "0x98", "0x9C", "0x90"})
    probes.push_back(std::string(uid) + " " + slave);
  return probes;
}
Strings Then(Strings first, const Strings& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

const CuiMode kCuiModes[] = {
    {"DpcdLinkModeZero", true, CuiOnly("AUX_NeedRetry=0\nAUX_MutiMonitorSelect=0\n"), COMM_OK, "0", {}, "0x101"},
    {"DdcLinkModeZero", false, CuiOnly("", "GFX_MultiMonitorSel=0\n"), COMM_OK, "0", {}, "0x101"},
    {"DpcdLinkModeOne", true, CuiOnly(), COMM_OK, "1", Then(EveryAddressOf("0x101"), {"0x102 0x94", "0x102 0x64"}),
     "0x102"},
    {"DdcLinkModeTwo", false, CuiOnly("", "GFX_MultiMonitorSel=2\n"), ERR_GFX_NO_GRAPHICS, "1",
     Then(EveryAddressOf("0x101"), {"0x102 0x94", "0x102 0x64"}), ""},
};

// "0x101 0x94" of DpcdLink's sub-address write "aux uid 0x101 op 0 size 1
// address 0x94 data 23" and of DdcLink's read "i2c uid 0x101 op 1 size 1 slave
// 0x94 offset 0x23 flag 1".
Strings Probes() {
  Strings probes;
  for (const sim::DeviceCall& call : sim::World::Get().TheRecorder().CallsOf("cui")) {
    const std::string& d = call.detail;
    const bool aux =
        call.call == "SetDeviceData" && d.find(" op 0 size 1 ") != std::string::npos && d.ends_with(" data 23");
    const bool i2c = call.call == "GetDeviceData" && d.find(" offset 0x23 ") != std::string::npos;
    if (!aux && !i2c) continue;
    const auto Word = [&d](const std::string& after) {
      const auto at = d.find(after) + after.size();
      return d.substr(at, d.find(' ', at) - at);
    };
    probes.push_back(Word("uid ") + " " + Word(aux ? "address " : "slave "));
  }
  return probes;
}

class CuiModes : public CuiRoad, public ::testing::WithParamInterface<CuiMode> {};

TEST_P(CuiModes, ProbeAndTakeTheirDevices) {
  const CuiMode& c = GetParam();
  json detached = test::ScalerDisplay("KVN Off");
  detached["attached"] = false;
  Use(Machine({detached, test::ScalerDisplay("KVN Silent", {}), test::ScalerDisplay("KVN Q27", {0x64, 0x54})}),
      c.settings);
  test::Plugin& plugin = c.dpcd ? dpcd_ : ddc_;
  EXPECT_EQ(plugin.InitialDev(), c.code);
  EXPECT_EQ(Probes(), c.probes);
  const char* countKey = c.dpcd ? "AUX_DetectedDeviceCount" : "GFX_DetectedDeviceCount";
  EXPECT_EQ(settings_.Section(c.dpcd ? "DpcdLink" : "DdcLink")[countKey], c.detectedCount);
  if (c.reached.empty()) return;
  test::ForgetRecorded();
  plugin.I2CWriteByte(0x64, 0x00, 0);
  const auto writes = test::Recorded("cui", "SetDeviceData");
  ASSERT_FALSE(writes.empty());
  EXPECT_NE(writes.front().find("uid " + c.reached + " "), std::string::npos) << writes.front();
}

INSTANTIATE_TEST_SUITE_P(Cui, CuiModes, ::testing::ValuesIn(kCuiModes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CuiRoad, WithoutTheObjectOrWhenItCannotBeCreatedNothingIsFound) {
  const json displays = Displays({test::ScalerDisplay("KVN Q27")});
  Use(json{{"drivers", {{"intel", {{"libraries", {"ControlLib.dll"}}}}}}, {"displays", displays}}.dump());
  EXPECT_EQ(dpcd_.InitialDev(), ERR_AUX_NO_GRAPHICS);
  EXPECT_FALSE(settings_.Section("DpcdLink").contains("AUX_DetectedDeviceInfo_0"));
  Use(Machine({test::ScalerDisplay("KVN Q27")}, {{{"at", "cui.create"}}}));
  EXPECT_EQ(dpcd_.InitialDev(), ERR_AUX_NO_GRAPHICS);
  EXPECT_EQ(ddc_.InitialDev(), ERR_GFX_NO_GRAPHICS);
}

TEST_F(CuiRoad, CuiIsTakenWhenTheControlLibraryFindsNothingAndTheLibraryComesFirst) {
  const json displays = Displays({test::ScalerDisplay("KVN Q27")});
  Use(json{{"drivers", {{"intel", {{"libraries", {"IgfxExt.dll"}}}}}}, {"displays", displays}}.dump(), "[DpcdLink]\n");
  ASSERT_EQ(dpcd_.InitialDev(), COMM_OK);
  EXPECT_FALSE(test::Recorded("cui", "SetDeviceData").empty());
  Use(Machine({test::ScalerDisplay("KVN Q27")}), "[DpcdLink]\n");
  test::ForgetRecorded();
  ASSERT_EQ(dpcd_.InitialDev(), COMM_OK);
  EXPECT_TRUE(test::Recorded("cui").empty());
}

TEST_F(CuiRoad, ReleaseReleasesTheObjectAndTheNextTransferCreatesANewOne) {
  Detected(dpcd_);
  ASSERT_EQ(dpcd_.ReleaseDev(), COMM_OK);
  EXPECT_EQ(test::Recorded("cui", "Release"), Strings{"references 0"});
  BYTE value = 0;
  ASSERT_EQ(dpcd_.I2CWriteByte(0x94, 0x00, value), COMM_OK);
  EXPECT_EQ(test::Recorded("cui", "create").size(), 1u);
}

// A count after detection makes a new object; when that cannot be made the
// old one is gone too, and the plug-in, still initialised, has no object to
// send to until a detection makes one again.
TEST_F(CuiRoad, WithoutItsObjectEveryTransferFailsUntilTheNextDetection) {
  BYTE value = 1;
  for (auto* plugin : {&dpcd_, &ddc_}) {
    const DWORD writeFailed = plugin == &dpcd_ ? ERR_AUX_WRITE : ERR_GFX_WRITE;
    const DWORD readFailed = plugin == &dpcd_ ? ERR_AUX_READ : ERR_GFX_READ;
    for (const bool released : {false, true}) {
      Detected(*plugin);
      Inject({{{"at", "cui.create"}}});
      EXPECT_EQ(plugin->GetDeviceCount(), 0);
      Inject(json::array());
      EXPECT_EQ(plugin->I2CWrite(0x94, 0x10, 1, &value), writeFailed);
      EXPECT_EQ(plugin->I2CRead(0x94, 0x10, 1, &value), readFailed);
      EXPECT_EQ(test::Recorded("cui"), Strings{}) << "nothing reaches an object, none is made";
      if (released) {
        ASSERT_EQ(plugin->ReleaseDev(), COMM_OK);
      } else {
        ASSERT_EQ(plugin->InitialDev(), COMM_OK);
      }
      EXPECT_EQ(plugin->I2CWrite(0x94, 0x10, 1, &value), COMM_OK) << (released ? "released" : "detected again");
    }
  }
}

// The module's detach runs under the loader lock, where a COM call can hang
// the host: unloading leaves the object alone.
TEST(CuiUnload, UnloadingAPluginMakesNoCallToTheObject) {
  test::Settings settings;
  settings.Write(CuiOnly());
  test::LoadMachine(Machine({test::ScalerDisplay("KVN Q27")}));
  for (const wchar_t* name : {L"DpcdLink.dll", L"DdcLink.dll"}) {
    {
      test::Plugin plugin(name);
      plugin.SetSettingFilePath(settings.Path().c_str());
      ASSERT_EQ(plugin.InitialDev(), COMM_OK);
      test::ForgetRecorded();
    }
    EXPECT_EQ(test::Recorded("cui"), Strings{}) << "unloading " << std::filesystem::path(name);
  }
}

// Deferred (70) and incomplete (72) writes: a piece is written only when the
// object says it is done.
TEST_F(CuiRoad, AnIncompleteWriteIsNeverReportedAsSuccess) {
  Detected(dpcd_);
  BYTE data[2] = {1, 2};
  Inject({{{"at", "cui.SetDeviceData"}, {"effect", "72"}}});
  EXPECT_EQ(dpcd_.I2CWrite(0x94, 0x10, 2, data), ERR_AUX_WRITE);
  EXPECT_EQ(dpcd_.I2CWordWrite(0x94, 0x10, 2, data), ERR_AUX_WRITE);
  // Once: the resend gets through.
  Inject({{{"at", "cui.SetDeviceData"}, {"effect", "70"}, {"times", 1}}});
  EXPECT_EQ(dpcd_.I2CWrite(0x94, 0x10, 2, data), COMM_OK);
  EXPECT_EQ(test::Recorded("cui", "SetDeviceData").size(), 2u);
}

TEST_F(CuiRoad, IncompleteWritesAreResentAfterHalfASecondUpToTheRetryLimit) {
  Detected(dpcd_, CuiOnly("AUX_NeedRetry=1\nAUX_RetryLimit=3\n"));
  BYTE data[2] = {1, 2};
  Inject({{{"at", "cui.SetDeviceData"}, {"effect", "72"}, {"times", 2}}});
  sim::World::Get().TheClock().ClearSleeps();
  EXPECT_EQ(dpcd_.I2CWrite(0x94, 0x10, 2, data), COMM_OK);
  EXPECT_EQ(sim::World::Get().TheClock().Sleeps(), (std::vector<sim::Clock::Duration>{500ms, 300ms, 500ms}));
  Inject({{{"at", "cui.SetDeviceData"}, {"effect", "72"}}});
  EXPECT_EQ(dpcd_.I2CWrite(0x94, 0x10, 2, data), ERR_AUX_WRITE);
}

// With the default settings a write that stays incomplete is sent once and
// resent ten times, 500 ms before and 300 ms after each resend; the frame's
// retries do not repeat that.
TEST_F(CuiRoad, AWriteThatStaysIncompleteGivesUpAfterTheResendsOfOneAttempt) {
  Detected(dpcd_, CuiOnly(""));
  BYTE data[2] = {1, 2};
  Inject({{{"at", "cui.SetDeviceData"}, {"effect", "72"}}});
  sim::Clock& clock = sim::World::Get().TheClock();
  clock.ClearSleeps();
  const auto start = clock.Now();
  EXPECT_EQ(dpcd_.I2CWrite(0x94, 0x10, 2, data), ERR_AUX_WRITE);
  EXPECT_EQ(test::Recorded("cui", "SetDeviceData").size(), 11u);
  EXPECT_EQ(clock.Now() - start, 8s);
  // A write that fails otherwise is still tried the retry limit's times.
  Inject({{{"at", "cui.SetDeviceData"}, {"effect", "71"}}});
  EXPECT_EQ(dpcd_.I2CWrite(0x94, 0x10, 2, data), ERR_AUX_WRITE);
  EXPECT_EQ(test::Recorded("cui", "SetDeviceData").size(), 10u);
}

TEST_F(CuiRoad, ADeferredProbeIsNoAnswerWhileAnOrdinaryReadPausesAndReads) {
  Detected(dpcd_, CuiOnly("AUX_NeedRetry=0\nAUX_DelayTime=7\n"));
  Inject({{{"at", "cui.SetDeviceData"}, {"effect", "70"}}});
  BYTE value = 0;
  sim::World::Get().TheClock().ClearSleeps();
  EXPECT_EQ(dpcd_.I2CRead(0x94, 0x23, 1, &value), ERR_AUX_READ);
  EXPECT_TRUE(test::Recorded("cui", "GetDeviceData").empty());
  EXPECT_EQ(dpcd_.I2CRead(0x94, 0x10, 1, &value), COMM_OK);
  EXPECT_EQ(sim::World::Get().TheClock().Sleeps(), std::vector<sim::Clock::Duration>{7ms});
}

TEST_F(CuiRoad, AReportedSizeBeyondTheRequestFillsNoMoreThanTheBuffer) {
  for (auto* plugin : {&dpcd_, &ddc_}) {
    Detected(*plugin);
    Inject({{{"at", "cui.reply_size"}, {"effect", "131"}}});
    std::vector<BYTE> buffer(8, 0xEE);
    ASSERT_EQ(plugin->I2CRead(0x94, 0x10, 2, buffer.data()), COMM_OK);
    EXPECT_EQ(test::Hex({buffer.begin() + 2, buffer.end()}), "EE EE EE EE EE EE");
  }
}

// A read the object reports shorter than asked fails, whichever record
// carried it, and leaves the caller's buffer as it was.
TEST_F(CuiRoad, AReportedSizeShortOfTheRequestFailsTheRead) {
  const std::vector<json> monitors = {test::WithWordAddressedSlave(test::ScalerDisplay("KVN Q27"))};
  test::ExpectEveryReadFailsUntouched(dpcd_, ddc_, false, [&](test::Plugin& plugin) {
    Detected(plugin);
    ASSERT_EQ(sim::World::Get().LoadText(Machine(monitors, {{{"at", "cui.reply_size"}, {"effect", "1"}}}), "faults"),
              "");
  });
}

TEST_F(CuiRoad, AFailingRequestEndsInTheTransfersCode) {
  Detected(ddc_);
  Inject({{{"at", "cui.GetDeviceData"}}});
  BYTE value = 0;
  EXPECT_EQ(ddc_.I2CRead(0x94, 0x10, 1, &value), ERR_GFX_READ);
  Inject({{{"at", "cui.SetDeviceData"}, {"effect", "71"}}});
  EXPECT_EQ(ddc_.I2CWrite(0x94, 0x10, 1, &value), ERR_GFX_WRITE);
}

}  // namespace
