// A host loads each plug-in by name and talks to the scaler behind Intel
// graphics through the Graphics Control Library: the library beside the
// plug-in or by name, the output listing, the candidate search, I2C over AUX
// in pieces of 16 bytes, ctlI2CAccess, native DPCD access and the release,
// byte for byte as they reach the simulated library and bus.
#include <gtest/gtest.h>

#include <functional>

#include "comm/result_codes.h"
#include "comm_test.h"
#include "sim/world.h"

namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

constexpr const char* kOutput = "output 0x1001 size 176 ";

std::string Aux(const std::string& request) { return kOutput + request; }

std::string OneIntelScaler() { return test::Machine({test::IntelAdapter({test::ScalerDisplay("KVN Q27")})}); }

class IgclRoad : public test::BothPlugins {
 protected:
  void Detected(test::Plugin& plugin, const std::string& settings = "") {
    BothPlugins::Detected(plugin, OneIntelScaler(), settings);
  }
};

TEST_F(IgclRoad, DpcdLinkWritesInSixteenBytePiecesTheLastEndingTheTransaction) {
  Detected(dpcd_);
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_GraphicsType"], "1");
  auto data = test::Counting(16, 1);
  ASSERT_EQ(dpcd_.I2CWrite(0x94, 0x10, 16, data.data()), COMM_OK);
  EXPECT_EQ(test::Recorded("igcl", "ctlAUXAccess"),
            (Strings{Aux("op 2 flags 4 address 0x94 count 16 data 10 " + test::Hex(test::Counting(15, 1))),
                     Aux("op 2 flags 2 address 0x94 count 1 data 10")}));
  EXPECT_EQ(test::Recorded("aux", "i2c-write"),
            (Strings{"intel/0/0 0x4A MOT 10 " + test::Hex(test::Counting(15, 1)), "intel/0/0 0x4A 10"}));
  test::ForgetRecorded();
  ASSERT_EQ(dpcd_.I2CWrite(0x94, 0x10, 15, data.data()), COMM_OK);
  EXPECT_EQ(test::Recorded("igcl", "ctlAUXAccess"),
            Strings{Aux("op 2 flags 2 address 0x94 count 16 data 10 " + test::Hex(test::Counting(15, 1)))});
}

TEST_F(IgclRoad, DpcdLinkReadsAfterWritingTheSubAddress) {
  Detected(dpcd_);
  auto data = test::Counting(20, 0x40);
  ASSERT_EQ(dpcd_.I2CWrite(0x94, 0x10, 20, data.data()), COMM_OK);
  test::ForgetRecorded();
  std::vector<BYTE> back(20);
  ASSERT_EQ(dpcd_.I2CRead(0x94, 0x10, 20, back.data()), COMM_OK);
  EXPECT_EQ(back, data);
  BYTE five[5] = {};
  ASSERT_EQ(dpcd_.I2CCurrentRead(0x94, 5, five), COMM_OK);
  EXPECT_EQ(test::Recorded("igcl", "ctlAUXAccess"),
            (Strings{Aux("op 2 flags 2 address 0x94 count 1 data 10"), Aux("op 1 flags 4 address 0x94 count 16"),
                     Aux("op 1 flags 2 address 0x94 count 4"), Aux("op 1 flags 2 address 0x94 count 5")}));
}

TEST_F(IgclRoad, WordTransfersSendBothSubAddressBytes) {
  Use(test::Machine({test::IntelAdapter({test::WithWordAddressedSlave(test::ScalerDisplay("KVN Q27"))})}));
  ASSERT_EQ(dpcd_.InitialDev(), COMM_OK);
  test::ForgetRecorded();
  BYTE word[2] = {0xAA, 0xBB};
  ASSERT_EQ(dpcd_.I2CWordWrite(0x96, 0x1234, 2, word), COMM_OK);
  BYTE back[2] = {};
  ASSERT_EQ(dpcd_.I2C2SubRead(0x96, 0x12, 0x34, 2, back), COMM_OK);
  EXPECT_EQ(test::Hex({back, back + 2}), "AA BB");
  EXPECT_EQ(test::Recorded("igcl", "ctlAUXAccess"),
            (Strings{Aux("op 2 flags 2 address 0x96 count 4 data 12 34 AA BB"),
                     Aux("op 2 flags 2 address 0x96 count 2 data 12 34"), Aux("op 1 flags 2 address 0x96 count 2")}));
}

TEST_F(IgclRoad, NativeAccessIsOneRequestWithTheNativeFlag) {
  Detected(dpcd_);
  BYTE oui[3] = {};
  ASSERT_EQ(dpcd_.NativeRead(0x400, 3, oui), COMM_OK);
  EXPECT_EQ(test::Hex({oui, oui + 3}), test::kMakerOui);
  BYTE link[2] = {0x0A, 0x84};
  ASSERT_EQ(dpcd_.NativeWrite(0x100, 2, link), COMM_OK);
  EXPECT_EQ(test::Recorded("igcl", "ctlAUXAccess"),
            (Strings{Aux("op 1 flags 1 address 0x400 count 3"), Aux("op 2 flags 1 address 0x100 count 2 data 0A 84")}));
  EXPECT_EQ(test::Recorded("aux", "native-write"), Strings{"intel/0/0 0x00100 0A 84"});
}

TEST_F(IgclRoad, TheCandidateSearchProbesAllSevenTableAddresses) {
  Use(OneIntelScaler());
  ASSERT_EQ(dpcd_.InitialDev(), COMM_OK);
  int probes = 0;
  for (const auto& request : test::Recorded("igcl", "ctlAUXAccess"))
    if (request.ends_with("count 1 data 23")) ++probes;
  EXPECT_EQ(probes, 7);
}

TEST_F(IgclRoad, DetectionListsAttachedOutputsAndKeepsThoseThatPass) {
  json detached = test::ScalerDisplay("KVN Off");
  detached["attached"] = false;
  Use(test::Machine({test::IntelAdapter({test::ScalerDisplay("KVN First"), test::On("hdmi-a", test::ScalerDisplay("KVN Hdmi")),
                                         detached, test::ScalerDisplay("KVN Silent", {}),
                                         test::ScalerDisplay("KVN Second", {0x64})})}));
  EXPECT_EQ(dpcd_.GetDeviceCount(), 2);
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_DetectedDeviceInfo_1"],
            "Dislay Index :4, ProtocolConverterType:0, Type:1,AttachedDisplayMuxType:0, ProtocolConverterOutput:0 "
            "DisplayConfigFlags:3");
  settings_.Write("[DpcdLink]\nAUX_StopIsp=1\n");
  EXPECT_EQ(dpcd_.InitialDev(), ERR_COMM_MULTI_DEVICE);
  // DdcLink probes without DPCD checks: the HDMI output counts too, and alone with OnlyDetectHDMI.
  EXPECT_EQ(ddc_.GetDeviceCount(), 3);
  settings_.Write("[DdcLink]\nGFX_OnlyDetectHDMI=1\n");
  EXPECT_EQ(ddc_.GetDeviceCount(), 1);
}

TEST_F(IgclRoad, DdcLinkSendsOneI2cRequestPerTransferAndItsCurrentReadOverAux) {
  Detected(ddc_);
  auto data = test::Counting(3, 7);
  ASSERT_EQ(ddc_.I2CWrite(0x94, 0x30, 3, data.data()), COMM_OK);
  std::vector<BYTE> back(3);
  ASSERT_EQ(ddc_.I2CRead(0x94, 0x30, 3, back.data()), COMM_OK);
  EXPECT_EQ(back, data);
  ASSERT_EQ(ddc_.I2CCurrentRead(0x94, 2, back.data()), COMM_OK);
  EXPECT_EQ(test::Recorded("igcl", "ctlI2CAccess"),
            (Strings{"output 0x1001 size 168 op 2 address 0x94 offset 0x30 flags 0 count 3 data 07 08 09",
                     "output 0x1001 size 168 op 1 address 0x94 offset 0x30 flags 0 count 3"}));
  EXPECT_EQ(test::Recorded("igcl", "ctlAUXAccess"), Strings{Aux("op 1 flags 2 address 0x94 count 2")});
}

// Each plug-in as the host loads it by name, and a copy of it in a folder of
// its own beside a Control Library that lacks ctlAUXAccess; `throughAux` is
// detection and then the plug-in's first call that needs that function.
struct LibraryLoading {
  const char* name;
  const wchar_t* plugin;
  const wchar_t* copyBeside;
  std::string section;  // the Control Library chosen, no retries
  std::string byName;   // the switch that loads the library by its plain name
  std::function<DWORD(test::Plugin&)> throughAux;
  DWORD noGraphics;
  DWORD besideFails;  // throughAux's code with the library beside the copy
};

void PrintTo(const LibraryLoading& c, std::ostream* out) { *out << c.name; }

DWORD CurrentReadAfterDetection(test::Plugin& plugin) {
  if (const DWORD detected = plugin.InitialDev(); detected != COMM_OK) return detected;
  BYTE value = 0;
  return plugin.I2CCurrentRead(0x94, 1, &value);
}

const LibraryLoading kLibraryLoadings[] = {
    // DpcdLink's probes go over AUX.
    {"DpcdLink", L"DpcdLink.dll", L"\\variants\\DpcdLink.dll",
     "[DpcdLink]\nAUX_bAutoDetectIntelSDK=0\nAUX_IntelSDKType=2\nAUX_NeedRetry=0\n",
     "AUX_UseNameLoadIntelDriverControlDll=1\n", [](test::Plugin& p) { return p.InitialDev(); },
     ERR_AUX_NO_GRAPHICS, ERR_AUX_NO_GRAPHICS},
    // DdcLink probes with ctlI2CAccess; its current read goes over AUX.
    {"DdcLink", L"DdcLink.dll", L"\\variants\\DdcLink.dll",
     "[DdcLink]\nGFX_AutoDetectIntelSDK=0\nGFX_IntelSDKType=2\n", "GFX_UseNameLoadIntelDriverControlDll=1\n",
     CurrentReadAfterDetection, ERR_GFX_NO_GRAPHICS, ERR_GFX_READ},
};

class IgclLibraryLoading : public test::BothPlugins, public ::testing::WithParamInterface<LibraryLoading> {
 protected:
  // The copy, pointed at a machine with one scaler and at these settings.
  DWORD ThroughAuxOfTheCopy(const std::string& settings) {
    test::Plugin beside((test::ProgramFolder() + GetParam().copyBeside).c_str());
    EXPECT_NE(beside.Module(), nullptr);
    Use(OneIntelScaler(), settings);
    beside.SetSettingFilePath(settings_.Path().c_str());
    return GetParam().throughAux(beside);
  }
};

// Once loaded, a library answers every later load by its plain name in the
// process, so each way of loading it has a process of its own.
TEST_P(IgclLibraryLoading, TheLibraryIsLoadedBesideThePlugin) {
  EXPECT_EQ(ThroughAuxOfTheCopy(GetParam().section), GetParam().besideFails);
}

// By name the system finds the whole library beside the host.
TEST_P(IgclLibraryLoading, TheLibraryIsLoadedByNameAndMissingItFindsNothing) {
  const LibraryLoading& c = GetParam();
  const json displays = json::parse(OneIntelScaler())["displays"];
  Use(json{{"drivers", {{"intel", {{"libraries", json::array()}}}}}, {"displays", displays}}.dump(),
      c.section + c.byName);
  EXPECT_EQ(test::Plugin(c.plugin).InitialDev(), c.noGraphics);
  EXPECT_EQ(ThroughAuxOfTheCopy(c.section + c.byName), COMM_OK);
}

INSTANTIATE_TEST_SUITE_P(BothPlugins, IgclLibraryLoading, ::testing::ValuesIn(kLibraryLoadings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IgclRoad, ReleaseClosesTheLibraryAndTheNextTransferInitialisesItAgain) {
  Detected(dpcd_);
  ASSERT_EQ(dpcd_.ReleaseDev(), COMM_OK);
  BYTE value = 0;
  ASSERT_EQ(dpcd_.I2CWriteByte(0x94, 0x00, value), COMM_OK);
  const auto calls = sim::World::Get().TheRecorder().CallsOf("igcl");
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].call, "ctlClose");
  EXPECT_EQ(calls[1].call, "ctlInit");
}

TEST_F(IgclRoad, LibraryFailuresEndInThePluginsCodes) {
  const json displays = json::parse(OneIntelScaler())["displays"];
  Use(json{{"faults", {{{"at", "igcl.ctlEnumerateDevices"}}}}, {"displays", displays}}.dump(),
      "[DpcdLink]\nAUX_bAutoDetectIntelSDK=0\nAUX_IntelSDKType=2\n");
  EXPECT_EQ(dpcd_.InitialDev(), ERR_AUX_NO_GRAPHICS);
  Detected(dpcd_, "[DpcdLink]\nAUX_NeedRetry=0\n");
  ASSERT_EQ(sim::World::Get().LoadText(json{{"faults", {{{"at", "igcl.ctlAUXAccess"}, {"after", 1}}}},
                                             {"displays", displays}}.dump(), "faults"), "");
  std::vector<BYTE> buffer(32);
  EXPECT_EQ(dpcd_.I2CRead(0x94, 0x10, 32, buffer.data()), ERR_AUX_READ);  // the second piece fails
  EXPECT_EQ(dpcd_.NativeRead(0x400, 3, buffer.data()), ERR_AUX_NATIVE_READ);
}

TEST_F(IgclRoad, ALibraryWithoutAFunctionFailsThatCallInThePluginsCode) {
  test::Plugin beside((test::ProgramFolder() + L"\\variants\\DpcdLink.dll").c_str());
  ASSERT_NE(beside.Module(), nullptr);
  Use(OneIntelScaler(), "[DpcdLink]\nAUX_bAutoDetectIntelSDK=0\nAUX_IntelSDKType=2\nAUX_NeedRetry=0\n");
  beside.SetSettingFilePath(settings_.Path().c_str());
  // The probes go through the missing function: no candidate.
  EXPECT_EQ(beside.InitialDev(), ERR_AUX_NO_GRAPHICS);
  settings_.Write("[DpcdLink]\nAUX_bAutoDetectIntelSDK=0\nAUX_IntelSDKType=2\nAUX_NeedRetry=0\nAUX_MutiMonitorSelect=0\n");
  ASSERT_EQ(beside.InitialDev(), COMM_OK);
  BYTE value = 0;
  EXPECT_EQ(beside.I2CWriteByte(0x94, 0x00, value), ERR_AUX_WRITE);
  EXPECT_EQ(beside.NativeRead(0x400, 1, &value), ERR_AUX_NATIVE_READ);
}

TEST_F(IgclRoad, AReportedCountBeyondTheRequestFillsNoMoreThanTheBuffer) {
  const json displays = json::parse(OneIntelScaler())["displays"];
  for (auto* plugin : {&dpcd_, &ddc_}) {
    Detected(*plugin);
    ASSERT_EQ(sim::World::Get().LoadText(json{{"faults", {{{"at", "igcl.reply_count"}, {"effect", "132"}}}},
                                               {"displays", displays}}.dump(), "faults"), "");
    std::vector<BYTE> buffer(8, 0xEE);
    ASSERT_EQ(plugin->I2CRead(0x94, 0x10, 2, buffer.data()), COMM_OK);
    ASSERT_EQ(plugin->I2CCurrentRead(0x94, 2, buffer.data()), COMM_OK);
    EXPECT_EQ(test::Hex({buffer.begin() + 2, buffer.end()}), "EE EE EE EE EE EE");
  }
}

// A read the library reports shorter than asked fails, whichever of its
// requests carried it, and leaves the caller's buffer as it was.
TEST_F(IgclRoad, AReportedCountShortOfTheRequestFailsTheRead) {
  const json displays = json::parse(
      test::Machine({test::IntelAdapter({test::WithWordAddressedSlave(test::ScalerDisplay("KVN Q27"))})}))["displays"];
  test::ExpectEveryReadFailsUntouched(dpcd_, ddc_, true, [&](test::Plugin& plugin) {
    BothPlugins::Detected(plugin, json{{"displays", displays}}.dump(), "[DpcdLink]\nAUX_NeedRetry=0\n");
    ASSERT_EQ(sim::World::Get().LoadText(json{{"faults", {{{"at", "igcl.reply_count"}, {"effect", "1"}}}},
                                               {"displays", displays}}.dump(), "faults"), "");
  });
  // A piece that comes short after a whole one: the whole one stays copied, the rest as it was.
  BothPlugins::Detected(dpcd_, json{{"displays", displays}}.dump(), "[DpcdLink]\nAUX_NeedRetry=0\n");
  ASSERT_EQ(sim::World::Get().LoadText(json{{"faults", {{{"at", "igcl.reply_count"}, {"after", 1}, {"effect", "3"}}}},
                                             {"displays", displays}}.dump(), "faults"), "");
  auto data = test::Counting(20, 0x40);
  ASSERT_EQ(dpcd_.I2CWrite(0x94, 0x10, 20, data.data()), COMM_OK);
  std::vector<BYTE> buffer(20, 0xEE);
  EXPECT_EQ(dpcd_.I2CRead(0x94, 0x10, 20, buffer.data()), ERR_AUX_READ);
  EXPECT_EQ(test::Hex({buffer.begin(), buffer.begin() + 16}), test::Hex(test::Counting(16, 0x40)));
  EXPECT_EQ(test::Hex({buffer.begin() + 16, buffer.end()}), "EE EE EE EE");
}

TEST_F(IgclRoad, IntelComesBeforeNvidiaInAutomaticDetection) {
  Use(test::Machine({test::NvidiaAdapter({test::ScalerDisplay("KVN Nv")}),
                     test::IntelAdapter({test::ScalerDisplay("KVN Intel")})}));
  ASSERT_EQ(dpcd_.InitialDev(), COMM_OK);
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_GraphicsType"], "1");
  ASSERT_EQ(ddc_.InitialDev(), COMM_OK);
  EXPECT_EQ(settings_.Section("DdcLink")["GFX_GraphicsType"], "1");
}

// The output listing under the Control Library's answers: which outputs it
// keeps (DdcLink probes every kept one, so they are its candidates) and the
// output that detection then takes.
struct OutputListing {
  const char* name;
  std::vector<json> adapters;
  json faults;
  std::string settings;  // beyond DdcLink on the Control Library alone
  Strings listed;        // the detected-device texts, in order
  std::string reached;   // the output the first transfer after detection goes to; "" when none is found
};

void PrintTo(const OutputListing& c, std::ostream* out) { *out << c.name; }

// DVI and MIPI outputs first, then DisplayPort, HDMI and CRT.
json OutputOfEveryType() {
  return test::IntelAdapter({test::On("dvi-d", test::ScalerDisplay("KVN Dvi")),
                             test::On("mipi-dsi", test::ScalerDisplay("KVN Mipi")), test::ScalerDisplay("KVN Dp"),
                             test::On("hdmi-a", test::ScalerDisplay("KVN Hdmi")),
                             test::On("vga", test::ScalerDisplay("KVN Crt"))});
}
json OneDisplayPort(const char* name) { return test::IntelAdapter({test::ScalerDisplay(name)}); }
json OneHdmi(const char* name) { return test::IntelAdapter({test::On("hdmi-a", test::ScalerDisplay(name))}); }

const OutputListing kOutputListings[] = {
    {"DisplayPortHdmiAndCrtAreKeptDviAndMipiSkipped", {OutputOfEveryType()}, json::array(), "",
     {test::IntelOutputInfo(2, 1), test::IntelOutputInfo(3, 2), test::IntelOutputInfo(4, 5)}, "output 0x1003"},
    {"FirstAttachableModeTakesTheFirstKeptOutputUnprobedAndUnlisted", {OutputOfEveryType()}, json::array(),
     "GFX_MultiMonitorSel=0\n", {}, "output 0x1003"},
    // The second adapter's properties fail: the adapter loop ends, the first adapter's output stays.
    {"FailedDevicePropertiesEndTheAdapterLoop", {OneDisplayPort("KVN First"), OneHdmi("KVN Second")},
     {{{"at", "igcl.ctlGetDeviceProperties"}, {"after", 1}}}, "", {test::IntelOutputInfo(0, 1)}, "output 0x1001"},
    // The second adapter's outputs cannot be filled in: no third adapter is asked.
    {"FailedOutputListingEndsTheEnumeration",
     {OneDisplayPort("KVN First"), OneHdmi("KVN Second"), test::IntelAdapter({test::On("vga", test::ScalerDisplay("KVN Third"))})},
     {{{"at", "igcl.ctlEnumerateDisplayOutputs"}, {"after", 3}, {"times", 1}}}, "", {test::IntelOutputInfo(0, 1)},
     "output 0x1001"},
    {"AnAdapterWithoutOutputsWhoseCountFailsHidesNoLaterAdapter",
     {test::IntelAdapter({}), OneDisplayPort("KVN Second")},
     {{{"at", "igcl.ctlEnumerateDisplayOutputs"}, {"times", 1}}}, "", {test::IntelOutputInfo(0, 1)}, "output 0x2001"},
    {"FailedDisplayPropertiesSkipThatOutput",
     {test::IntelAdapter({test::ScalerDisplay("KVN First"), test::ScalerDisplay("KVN Second")})},
     {{{"at", "igcl.ctlGetDisplayProperties"}, {"times", 1}}}, "", {test::IntelOutputInfo(1, 1)}, "output 0x1002"},
    {"NothingListedNothingFound", {OneDisplayPort("KVN First")},
     {{{"at", "igcl.ctlGetDeviceProperties"}}}, "", {}, ""},
};

class IgclOutputListing : public test::BothPlugins, public ::testing::WithParamInterface<OutputListing> {
 protected:
  // The machine loaded afresh (its faults count from here) and the settings.
  void Load() {
    const OutputListing& c = GetParam();
    Use(test::WithFaults(test::Machine(c.adapters), c.faults),
        "[DdcLink]\nGFX_AutoDetectIntelSDK=0\nGFX_IntelSDKType=2\n" + c.settings);
  }
  Strings DetectedTexts() {
    auto section = settings_.Section("DdcLink");
    Strings texts;
    for (std::size_t i = 0; section.contains("GFX_DetectedDeviceInfo_" + std::to_string(i)); ++i)
      texts.push_back(section["GFX_DetectedDeviceInfo_" + std::to_string(i)]);
    return texts;
  }
};

TEST_P(IgclOutputListing, KeepsTheseOutputsAndDetectionTakesTheFirst) {
  const OutputListing& c = GetParam();
  Load();
  EXPECT_EQ(ddc_.GetDeviceCount(), static_cast<int>(c.listed.size()));
  EXPECT_EQ(DetectedTexts(), c.listed);

  Load();
  const DWORD detected = ddc_.InitialDev();
  // Seven probes for each kept output, none where the first is taken at once.
  EXPECT_EQ(test::Recorded("igcl", "ctlI2CAccess").size(), 7 * c.listed.size());
  if (c.reached.empty()) {
    EXPECT_EQ(detected, ERR_GFX_NO_GRAPHICS);
    return;
  }
  ASSERT_EQ(detected, COMM_OK);
  test::ForgetRecorded();
  ASSERT_EQ(ddc_.I2CWriteByte(0x94, 0x10, 0), COMM_OK);
  const auto writes = test::Recorded("igcl", "ctlI2CAccess");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_TRUE(writes[0].starts_with(c.reached + " ")) << writes[0];
}

INSTANTIATE_TEST_SUITE_P(DdcLink, IgclOutputListing, ::testing::ValuesIn(kOutputListings),
                         [](const auto& info) { return std::string(info.param.name); });

// A plug-in with its target choice on the Control Library alone, before the
// target text.
struct TextChoice {
  test::Plugin& plugin;
  std::string section;
  DWORD noGraphics;
};

// Two Intel adapters, of two models or identical cards, each driving a
// scaler: on the first output of both, the two outputs give one information
// text, which names their index on the adapter, not the adapter.

class IgclTwoAdapters : public test::BothPlugins, public ::testing::WithParamInterface<bool> {
 protected:
  std::string Machine(int secondIndex) { return test::TwoIntelAdapters(GetParam(), secondIndex); }
  std::vector<TextChoice> Plugins() {
    return {{dpcd_, "[DpcdLink]\nAUX_bAutoDetectIntelSDK=0\nAUX_IntelSDKType=2\nAUX_MutiKVMonitorSelect=2\n"
                    "AUX_TargetDeviceInfo=",
             ERR_AUX_NO_GRAPHICS},
            {ddc_, "[DdcLink]\nGFX_AutoDetectIntelSDK=0\nGFX_IntelSDKType=2\nGFX_MultiKVMonitorSel=2\n"
                   "GFX_TargetDeviceInfo=",
             ERR_GFX_NO_GRAPHICS}};
  }
  // The output that a one-byte write reaches; "none" when it fails.
  static std::string Reached(test::Plugin& plugin) {
    test::ForgetRecorded();
    if (plugin.I2CWriteByte(0x94, 0x10, 0) != COMM_OK) return "none";
    const auto calls = test::Recorded("igcl");
    return calls.empty() ? "none" : calls.back().substr(0, calls.back().find(" size"));
  }
};

TEST_P(IgclTwoAdapters, ATargetTextThatNamesBothOutputsTakesNeither) {
  for (auto& c : Plugins()) {
    Use(Machine(0), c.section + test::IntelOutputInfo(0, 1) + "\n");
    EXPECT_EQ(c.plugin.InitialDev(), c.noGraphics);
    EXPECT_EQ(Reached(c.plugin), "none");
  }
}

TEST_P(IgclTwoAdapters, ATargetTextTakesTheOneOutputItNames) {
  const std::pair<std::string, std::string> targets[] = {{test::IntelOutputInfo(0, 1), "output 0x1001"},
                                                         {test::IntelOutputInfo(1, 1), "output 0x2002"}};
  for (auto& c : Plugins())
    for (const auto& [text, output] : targets) {
      Use(Machine(1), c.section + text + "\n");
      ASSERT_EQ(c.plugin.InitialDev(), COMM_OK) << text;
      EXPECT_EQ(Reached(c.plugin), output) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Intel, IgclTwoAdapters, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "IdenticalCards" : "TwoModels"); });

}  // namespace
