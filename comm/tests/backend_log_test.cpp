// The log lines of the AMD, Intel (Control Library and CUI) and NVIDIA
// backends of both plug-ins, each with a scenario that writes it, read from
// the log beside this host, which runs from a folder of its own, its tests
// one at a time. The CUI object is registered in the simulated PC only
// (Linux), as are the AMD libraries that lack an entry point.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "comm/result_codes.h"
#include "comm_test.h"
#include "sim/world.h"

// A failed allocation answers null under the address sanitizer too, as the
// C runtime does.
extern "C" __declspec(dllexport) const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

using nlohmann::json;
using Action = std::function<void(test::Plugin&)>;
using test::WithFaults;

constexpr const wchar_t* kDpcd = L"DpcdLink.dll";
constexpr const wchar_t* kDdc = L"DdcLink.dll";

const std::string kDpcdCui = "[DpcdLink]\nAUX_bAutoDetectIntelSDK=0\nAUX_IntelSDKType=1\n";
const std::string kDdcCui = "[DdcLink]\nGFX_AutoDetectIntelSDK=0\nGFX_IntelSDKType=1\n";

std::string Intel(std::vector<json> displays = {test::ScalerDisplay("KVN Q27")}) {
  return test::Machine({test::IntelAdapter(std::move(displays))});
}
std::string TwoIntel() { return Intel({test::ScalerDisplay("KVN First"), test::ScalerDisplay("KVN Second")}); }
std::string Nvidia(std::vector<json> displays = {test::ScalerDisplay("KVN Q27")}) {
  return test::Machine({test::NvidiaAdapter(std::move(displays))});
}
std::string WithoutIntelLibraries() {
  json description = json::parse(Intel());
  description["drivers"] = {{"intel", {{"libraries", json::array()}}}};
  return description.dump();
}

std::string Amd() { return test::Machine({test::AmdAdapter(0, {test::ScalerDisplay("KVN Q27")})}); }

void Detect(test::Plugin& plugin) { plugin.InitialDev(); }

// Detection over the AMD library of the machine, or over one that lacks an
// entry point (loaded first, it is the one a load by name gets, and given
// back after); then whether the AMD library is in the process while the
// plug-in still is.
Action DetectThenAdlLoaded(bool loaded, const wchar_t* lacking = nullptr) {
  return [loaded, lacking](test::Plugin& plugin) {
    HMODULE incomplete = nullptr;
    if (lacking) {
      incomplete = LoadLibraryW((test::ProgramFolder() + L"\\..\\adl-variants\\" + lacking + L"\\atiadlxx.dll").c_str());
      ASSERT_NE(incomplete, nullptr);
    }
    plugin.InitialDev();
    if (incomplete) FreeLibrary(incomplete);
    EXPECT_EQ(GetModuleHandleW(L"atiadlxx.dll") != nullptr, loaded);
  };
}

// The display ids' list of a count of 0xFFFFFFFF asks for some 64 GiB. Whether
// a machine grants that depends on its memory and its overcommit rule, so
// the process's address space is capped a few GiB above what it uses: the
// allocation is refused on any host.
void RefuseAllocationsOfTensOfGiB() {
  unsigned long long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  ASSERT_GT(pages, 0u);
  const rlim_t headroom = rlim_t{4} << 30;
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
  const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > used + headroom) limit.rlim_cur = used + headroom;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
}
void DetectWithoutTensOfGiB(test::Plugin& plugin) {
  RefuseAllocationsOfTensOfGiB();
  plugin.InitialDev();
}

// Detection, then the machine answers these faults, then `then`.
Action DetectThen(const std::string& machine, json faults, Action then) {
  return [machine, faults, then](test::Plugin& plugin) {
    plugin.InitialDev();
    ASSERT_EQ(sim::World::Get().LoadText(WithFaults(machine, faults), "faults"), "");
    then(plugin);
  };
}
Action DetectThen(Action then) {
  return [then](test::Plugin& plugin) {
    plugin.InitialDev();
    then(plugin);
  };
}

void WriteTwoBytes(test::Plugin& plugin) {
  BYTE data[2] = {0x51, 0x8A};
  plugin.I2CWrite(0x94, 0x10, 2, data);
}
void ReadOneByte(test::Plugin& plugin) {
  BYTE data[1] = {};
  plugin.I2CRead(0x94, 0x10, 1, data);
}
void WordWrite(test::Plugin& plugin) {
  BYTE data[2] = {0x51, 0x8A};
  plugin.I2CWordWrite(0x94, 0x1234, 2, data);
}
// Detection that finds one candidate and takes it.
void DetectOneCandidate(test::Plugin& plugin) {
  EXPECT_EQ(plugin.InitialDev(), COMM_OK);
  EXPECT_EQ(plugin.GetDeviceCount(), 1);
}
void NativeTransfers(test::Plugin& plugin) {
  BYTE data[3] = {};
  plugin.NativeRead(0x400, 3, data);
  plugin.NativeWrite(0x100, 2, data);
}

struct LogCase {
  std::string name;
  const wchar_t* plugin;
  std::string machine;
  std::string settings;
  Action action;
  std::string line;  // the message as the plug-in words it
  bool absent = false;  // the scenario must write no message that starts with it
};

void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }

const std::string kIntelInfo =
    "Dislay Index :0, ProtocolConverterType:0, Type:1,AttachedDisplayMuxType:0, ProtocolConverterOutput:0 "
    "DisplayConfigFlags:3";
const std::string kDdcSecondCui = "Device Name:\\\\.\\Display2, Index:0, MonitorUid:257, Type:7, Status:0x200";
const std::string kDpcdSecondCui =
    "Device Name:\\\\.\\Display2, Secondary Monitor Index:0 Monitor UID:257, Device Type:7, Device Status:0x200";

const LogCase kCases[] = {
    // The Control Library: the output listing (both plug-ins), DpcdLink's search and transfers.
    {"IgclAdapterCount", kDpcd, Intel(), "", Detect, "Total number of adapter_count = 1\n"},
    {"IgclAdapterIndex", kDpcd, Intel(), "", Detect, "adapter_Index 0\n"},
    {"IgclAdapterName", kDpcd, Intel(), "", Detect, "Intel Adapter Name :Intel(R) UHD Graphics 770"},
    {"IgclOutputCount", kDpcd, Intel(), "", Detect, "ctlEnumerateDisplayOutputs Get display_count: 1\n"},
    {"IgclOutputProperties", kDdc, Intel(), "", Detect,
     "Dislay Index :0, Type:1,AttachedDisplayMuxType:0, ProtocolConverterOutput:0 DisplayConfigFlags:3, "
     "ProtocolConverterType:0"},
    {"IgclListingResult", kDpcd, Intel(), "", Detect, "GetDisplayInfo result:0x0 m_ulDisplayIdCount 1 \n"},
    {"IgclLibraryMissing", kDpcd, WithoutIntelLibraries(), "", Detect, "LoadLibraryW Fail Result:1114"},
    {"IgclListingWithoutLibrary", kDdc, WithoutIntelLibraries(), "", Detect,
     "GetDisplayInfo result:0x40000026 m_ulDisplayIdCount 0 \n"},
    {"IgclListingAfterFailedDisplayProperties", kDpcd,
     WithFaults(Intel(), {{{"at", "igcl.ctlGetDisplayProperties"}}}), "", Detect,
     "GetDisplayInfo result:0x40000000 m_ulDisplayIdCount 0 \n"},
    {"IgclDpcdLinkOutput", kDpcd, Intel(), "", Detect, "nDisplayIds: 0, Connect Type:1, ProtocolConverterType: 0"},
    {"IgclDpcdLinkType", kDpcd, Intel(), "", Detect, "is DP"},
    {"IgclNotOnBoard", kDpcd, Intel(), "[DpcdLink]\nAUX_CheckOnBoardDevice=1\n", Detect,
     "Dislay Index :0, is not CONVERTER_LOCATION_FLAG_ONBOARD, Check Fail"},
    {"IgclSlaveAck", kDpcd, Intel(), "", Detect, "New intel graphic Check Slave Address Table , slave:0x94 ack\n"},
    {"IgclCandidate", kDpcd, Intel(), "", Detect, "Add g_listAttachedDevicesIntelNew, Info:" + kIntelInfo},
    {"IgclChoiceCount", kDpcd, Intel(), "", Detect, "SelectAUXDisplay Count:1"},
    {"IgclDetected", kDpcd, Intel(), "", Detect, "INTELAUX InitializeCUIExternal success\n"},
    {"IgclAuxWrite", kDpcd, Intel(), "", DetectThen(WriteTwoBytes),
     "m_hDisplayOutput 0x1001, ctlAUXAccess for I2C Over Aux write 0x94 ucSubAddress:0x10 returned Success code: "
     "0x0\n"},
    {"IgclAuxReadAddress", kDpcd, Intel(), "", DetectThen(ReadOneByte),
     "m_hDisplayOutput 0x1001, ctlAUXAccess for I2C Over Aux R-write Address: 0x94 subaddress 0x10 returned Success "
     "code: 0x0\n"},
    {"IgclAuxRead", kDpcd, Intel(), "", DetectThen(ReadOneByte),
     "m_hDisplayOutput 0x1001,ctlAUXAccess for I2C Over AUx Read 0x94 Read returned Success code: 0x0\n"},
    {"IgclNativeRead", kDpcd, Intel(), "", DetectThen(NativeTransfers),
     "ctlAUXAccess for Native Aux DPCD 0x400 Read returned Success code: 0x0\n"},
    {"IgclNativeWrite", kDpcd, Intel(), "", DetectThen(NativeTransfers),
     "ctlAUXAccess for Native Aux DPCD WRITE 0x100 returned Success code: 0x0\n"},
    // The Control Library in DdcLink: its search lines, its type lines and transfer lines by their switches.
    {"IgclDdcLinkOutput", kDdc, Intel(), "", Detect, "nDisplayIds = 0  Connect Type:1 ProtocolConverterType 0\n"},
    {"IgclDdcLinkType", kDdc, Intel(), "", Detect, "is DP, HDMI or CRT"},
    {"IgclDisplayTypeWithoutDebugLog", kDdc, Intel(), "[DdcLink]\nGFX_OnlyDetectHDMI=1\nGFX_EnableDebugLog=0\n",
     Detect, "New intel display type:1"},
    {"IgclNotTargetWithoutDebugLog", kDdc, Intel(), "[DdcLink]\nGFX_OnlyDetectHDMI=1\nGFX_EnableDebugLog=0\n",
     Detect, "Not target display type!"},
    {"IgclRecordedWrite", kDdc, Intel(), "[DdcLink]\nGFX_EnableDebugLog=0\nGFX_RecordI2CData=1\n",
     DetectThen(WriteTwoBytes), "I2C Write(0x94, 0x10, ) call passed: 0x0\n"},
    {"IgclWordWriteWithoutDebugLog", kDdc, Intel(), "[DdcLink]\nGFX_EnableDebugLog=0\n", DetectThen(WordWrite),
     "I2C Write call passed"},

    // CUI, DpcdLink: creation, the device listing, the search, the choice and the transfers.
    {"CuiBegin", kDpcd, Intel(), kDpcdCui, Detect, "INTELAUX InitializeCUIExternal begin"},
    {"CuiNotCreated", kDpcd, WithFaults(Intel(), {{{"at", "cui.create"}}}), kDpcdCui, Detect,
     "CoCreateInstance failed, error:-2147467259"},
    {"CuiDevice", kDpcd, Intel(), kDpcdCui, Detect,
     "EnumAttachableDevices: ulDeviceType 7, ulStatus 256, Device name 1 , Device type 0"},
    {"CuiSlaveAck", kDpcd, Intel(), kDpcdCui, Detect,
     "Intel graphic Add g_listAttachedDevices, slave:0x94, device name:\\\\.\\Display1"},
    {"CuiCandidate", kDpcd, Intel(), kDpcdCui, Detect, "Add g_listAttachedDevices, device name:\\\\.\\Display1"},
    {"CuiDeviceDone", kDpcd, Intel(), kDpcdCui, Detect, "Device name 1 , Device type 0 done..."},
    {"CuiDetected", kDpcd, Intel(), kDpcdCui, Detect, "INTELAUX InitializeCUIExternal success\n"},
    {"CuiTarget", kDpcd, TwoIntel(),
     kDpcdCui + "AUX_MutiKVMonitorSelect=2\nAUX_TargetDeviceInfo=" + kDpcdSecondCui + "\n", Detect,
     "Target device info: \"" + kDpcdSecondCui + "\""},
    {"CuiIncompleteWrite", kDpcd, Intel(), kDpcdCui,
     DetectThen(Intel(), {{{"at", "cui.SetDeviceData"}, {"effect", "72"}, {"times", 1}}}, WriteTwoBytes),
     "WB:IGFX_AUX_INCOMPLETE_WRITE!\n"},
    {"CuiIncompleteWriteResent", kDpcd, Intel(), kDpcdCui,
     DetectThen(Intel(), {{{"at", "cui.SetDeviceData"}, {"effect", "72"}, {"times", 1}}}, WriteTwoBytes),
     "WB - Retry IGFX_AUX_INCOMPLETE_WRITE success, nRetry:0!\n"},
    {"CuiDeferredRead", kDpcd, Intel(), kDpcdCui,
     DetectThen(Intel(), {{{"at", "cui.SetDeviceData"}, {"effect", "70"}, {"times", 1}}}, ReadOneByte),
     "RB - SetDeviceData IGFX_AUX_DEFER!"},
    {"CuiNativeWrite", kDpcd, Intel(), kDpcdCui, DetectThen(NativeTransfers), "Native AUX CH Write OK!\n"},
    // CUI, DdcLink: the search lines, the type lines and the target line whatever the debug-log switch says.
    {"CuiDdcLinkSlaveAck", kDdc, Intel(), kDdcCui, Detect,
     "Intel graphic Add g_listAttachedDevices, slave:0x94, device name:\\\\.\\Display1"},
    {"CuiDdcLinkCandidate", kDdc, Intel(), kDdcCui, Detect, "Add g_listAttachedDevices, device name:\\\\.\\Display1"},
    {"CuiDdcLinkDeviceDone", kDdc, Intel(), kDdcCui, Detect, "Device name 1 , Device type 0 done..."},
    {"CuiDdcLinkTargetWithoutDebugLog", kDdc, TwoIntel(),
     kDdcCui + "GFX_EnableDebugLog=0\nGFX_MultiKVMonitorSel=2\nGFX_TargetDeviceInfo=" + kDdcSecondCui + "\n", Detect,
     "Target device info: \"" + kDdcSecondCui + "\""},
    {"CuiDdcLinkTypeWithoutDebugLog", kDdc, Intel(), kDdcCui + "GFX_EnableDebugLog=0\nGFX_OnlyDetectHDMI=1\n",
     Detect, "Intel CUI Only Detect HDMI Device Type, Current Device Type:7, Target Device Type:5"},
    {"CuiDdcLinkNotTargetWithoutDebugLog", kDdc, Intel(), kDdcCui + "GFX_EnableDebugLog=0\nGFX_OnlyDetectHDMI=1\n",
     Detect, "Not target device type!"},

    // NVIDIA, DpcdLink: the display-id walk, the display-handle walk, the search and the choice.
    {"NvidiaNotInitialised", kDpcd, WithFaults(Nvidia(), {{{"at", "nvapi.Initialize"}}}), "", Detect,
     "NvAPI_Initialize fail!"},
    {"NvidiaGpuCount", kDpcd, Nvidia(), "", Detect, "Total number of GPU's = 1\n"},
    {"NvidiaGpuOutputs", kDpcd, Nvidia(), "", Detect, "\nGet all active outputs  for GPU 0 "},
    {"NvidiaNoMemoryForDisplayIds", kDpcd,
     WithFaults(Nvidia(), {{{"at", "nvapi.display_id_count"}, {"effect", "0xFFFFFFFF"}}}), "", DetectWithoutTensOfGiB,
     "malloc NV_GPU_DISPLAYIDS DisplayID's fail\n"},
    {"NvidiaTableCount", kDpcd, Nvidia(), "", Detect, "GetDisplayInfo Cnt:1!"},
    {"NvidiaEntry", kDpcd, Nvidia(), "", Detect,
     "nDisplayIds = 0 displayId: =4097 Connect Type:7, isConnected:1,isDyanmic:0, isMultiStreamRootNode:0\n"},
    {"NvidiaDisplayPort", kDpcd, Nvidia(), "", Detect, "Display :0 is DP\n"},
    {"NvidiaNotDisplayPort", kDpcd, Nvidia({test::On("hdmi-a", test::ScalerDisplay("KVN Q27"))}), "", Detect,
     "Display :0 not  DP\n"},
    {"NvidiaDisplayHandle", kDpcd, Nvidia(), "[DpcdLink]\nAUX_NvidiaMSTSupport=1\n", Detect,
     "Find display 0,  HGPU:0x100 m_unoutputID= 1 m_hDisplay = 0x8001 \n"},
    {"NvidiaSlaveAck", kDpcd, Nvidia(), "", Detect, "Nvidia graphic Check Slave Address Table , slave:0x94 ack"},
    {"NvidiaCandidate", kDpcd, Nvidia(), "", Detect,
     "Add g_listNvidiaAttachedDevices, Info:Device Name:\\\\.\\DISPLAY1, Output ID:4097"},
    {"NvidiaCandidateCount", kDpcd, Nvidia(), "", Detect, "Detect dispaly count:0, 1!"},
    {"NvidiaChoice", kDpcd, Nvidia(), "", Detect, "Select HGPU:0x100 m_unoutputID= 4097 m_hDisplay = 0x8001"},
    // NVIDIA, DdcLink: its search adds a candidate without a line, and the connector lines of OnlyDetectHDMI.
    {"NvidiaDdcLinkCandidateUnlogged", kDdc, Nvidia(), "", DetectOneCandidate, "Add g_listNvidiaAttachedDevices",
     /*absent=*/true},
    {"NvidiaHdmiTargets", kDdc, Nvidia(), "[DdcLink]\nGFX_OnlyDetectHDMI=1\n", Detect,
     "Nv Only Detect HDMI Connector Type, Target Connector Type:97 and 99"},
    {"NvidiaConnector", kDdc, Nvidia(), "[DdcLink]\nGFX_OnlyDetectHDMI=1\n", Detect,
     "Connector Index:0, OutPut Connect Type:86"},
    {"NvidiaNotHdmi", kDdc, Nvidia(), "[DdcLink]\nGFX_OnlyDetectHDMI=1\n", Detect, "Not Target Connector!"},
};

// The AMD rows of one plug-in, whose texts end in `bang`: the library and
// its entry points, its creation and the adapter count. DpcdLink frees a
// library that lacks an entry point at once, DdcLink keeps it until release;
// a failed creation or count keeps it in both.
std::vector<LogCase> AmdCases(const std::string& prefix, const wchar_t* plugin, const std::string& bang,
                              bool keepsIncomplete) {
  const auto row = [&](const char* name, std::string machine, Action action, const std::string& line) {
    return LogCase{prefix + name, plugin, std::move(machine), "", std::move(action), line + bang};
  };
  return {
      row("LibraryMissing", test::MachineWithoutAmd(), DetectThenAdlLoaded(false), "AMD ADL library not found"),
      row("ApiMissing", Amd(), DetectThenAdlLoaded(keepsIncomplete, L"without-display-info"),
          "AMD ADL's API is missing"),
      row("NativeAuxMissing", Amd(), DetectThenAdlLoaded(keepsIncomplete, L"without-native-aux"),
          "AMD ADL_Display_NativeAUXChannel_Access API is missing"),
      row("DdcBlockAccessMissing", Amd(), DetectThenAdlLoaded(keepsIncomplete, L"without-ddc-block-access"),
          "AMD ADL_Display_DDCBlockAccess_Get API is missing"),
      row("NotCreated", WithFaults(Amd(), {{{"at", "amd.create"}}}), DetectThenAdlLoaded(true),
          "AMD ADL Initialization Error"),
      row("NoAdapterCount", WithFaults(Amd(), {{{"at", "amd.adapter_count"}}}), DetectThenAdlLoaded(true),
          "Cannot get the number of adapters"),
  };
}

std::vector<LogCase> AllCases() {
  std::vector<LogCase> all = AmdCases("Amd", kDpcd, "!!!", false);
  for (auto& c : AmdCases("AmdDdcLink", kDdc, "!", true)) all.push_back(std::move(c));
  all.insert(all.end(), std::begin(kCases), std::end(kCases));
  return all;
}

class BackendLog : public test::LoggedCases<LogCase> {};

TEST_P(BackendLog, TheScenarioWritesTheLineOrLeavesItOut) {
  const LogCase& c = GetParam();
  test::LoadMachine(c.machine);
  settings_.Write(c.settings);
  {
    test::Plugin plugin(c.plugin);
    plugin.SetSettingFilePath(settings_.Path().c_str());
    c.action(plugin);
  }
  const auto messages = test::LogMessages(log_);
  const bool written =
      c.absent ? std::any_of(messages.begin(), messages.end(), [&](const auto& m) { return m.starts_with(c.line); })
               : std::find(messages.begin(), messages.end(), test::AsLogged(c.line)) != messages.end();
  EXPECT_EQ(written, !c.absent) << (c.absent ? "a" : "no") << " line \"" << c.line << "\" among\n"
                                << ::testing::PrintToString(messages);
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendLog, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Memory for the display ids of one GPU not available: that GPU is skipped
// and the walk goes on with the next.
TEST_F(BackendLog, AGpuWhoseDisplayIdsFindNoMemoryIsSkipped) {
  test::LoadMachine(WithFaults(
      test::Machine({test::NvidiaAdapter({test::ScalerDisplay("KVN First")}),
                     test::NvidiaAdapter({test::ScalerDisplay("KVN Second")})}),
      {{{"at", "nvapi.display_id_count"}, {"effect", "0xFFFFFFFF"}, {"times", 1}}}));
  settings_.Write("");
  test::Plugin dpcd(kDpcd);
  dpcd.SetSettingFilePath(settings_.Path().c_str());
  RefuseAllocationsOfTensOfGiB();
  ASSERT_EQ(dpcd.InitialDev(), COMM_OK);
  EXPECT_EQ(settings_.Section("DpcdLink")["AUX_DetectedDeviceCount"], "1");
  test::ForgetRecorded();
  BYTE value = 0;
  ASSERT_EQ(dpcd.I2CWriteByte(0x94, 0x10, value), COMM_OK);
  const auto writes = test::Recorded("nvapi", "NvAPI_I2CWrite");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_TRUE(writes[0].starts_with("gpu 512 ")) << writes[0];
  const auto messages = test::LogMessages(log_);
  EXPECT_NE(std::find(messages.begin(), messages.end(), test::AsLogged("malloc NV_GPU_DISPLAYIDS DisplayID's fail\n")),
            messages.end());
}

}  // namespace
