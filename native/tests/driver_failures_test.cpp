// The driver paths when the driver is missing, a call of it fails, or its
// initialisation fails once; and requests that name no monitor of a path.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "edid_fixture.h"
#include "log_capture.h"
#include "monitor_api.h"
#include "sim/world.h"
#include "test_paths.h"

namespace {

using ::testing::Contains;

// The Intel monitor has an EDID, so that its second panel-descriptor call is
// reached.
const std::string kAdapters = R"({"adapters": [
    {"description": "Intel(R) UHD Graphics 770", "outputs": [{"monitors": [{"device_id": "I", "vcp": [{"code": 16, "value": 7}],
      "edid": ")" + test::HexText(test::EdidBlock("Intel 24", "SN-1")) + R"("}]}]},
    {"description": "NVIDIA GeForce RTX 3060", "outputs": [{"monitors": [{"device_id": "N", "vcp": [{"code": 16, "value": 7}]}]}]},
    {"description": "AMD Radeon RX 7600", "outputs": [{"monitors": [{"device_id": "A", "vcp": [{"code": 16, "value": 7}]}]}]}]})";

// The extra members go after the adapters inside one object. For example, more = `, "faults":
// [...]` gives `{"displays": {...}, "faults": [...]}`, and "" loads the bare three-adapter
// machine. ASSERT_EQ in a void helper returns only from the helper, so a rejected machine still
// lets the calling test run on.
void Load(const std::string& more) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": )" + kAdapters + more + "}"), "");
  test::LogCapture::Install();
}

// Builds an unsent read of VCP code 0x10 (value 16, the code kAdapters gives the value 7).
// Defaults follow the order of kAdapters: intel gives DISPLAY1 and index 0, nvidia gives DISPLAY2
// and index 1, and any other text gives DISPLAY3 and index 2. A negative monitorIndex means
// "default", so a negative index has to be set on the returned request afterwards.
MonitorApi GetVcp(const wchar_t* gpu, const char* adapterName = nullptr, int monitorIndex = -1) {
  MonitorApi request;
  request.gpuType = gpu;
  // Copied into a wstring so that == compares characters; comparing the raw wchar_t pointers would
  // compare addresses.
  const std::wstring kind = gpu;
  request.adapterName = adapterName ? adapterName
                        : kind == L"intel" ? "\\\\.\\DISPLAY1"
                        : kind == L"nvidia" ? "\\\\.\\DISPLAY2"
                                            : "\\\\.\\DISPLAY3";
  request.monitorIndex = monitorIndex >= 0 ? monitorIndex : kind == L"intel" ? 0 : kind == L"nvidia" ? 1 : 2;
  request.requestType = RequestGetVcp;
  request.vcpCode = 0x10;
  return request;
}

// What a row asks for; a value read by default.
struct Asked {
  // Without an override, a row is a plain read.
  std::int32_t type = RequestGetVcp;
  // Also the value expected back after the failure: a failed request must leave vcpValue as it was
  // asked.
  std::int32_t value = -1;
  // Used only by rows that set a string value.
  const char* text = "";
};

// One row per path and failing step: the machine members that cause the failure, what SendRequest
// returns, the errorText it leaves, and one log line that must appear.
struct Failure {
  const char* name;
  const wchar_t* gpu;
  const char* more;  // members of the machine
  // The code SendRequest must return. Intel rows expect the driver's own failure code, for example
  // 0x40000005 when that is the fault's effect. AMD rows always expect -1.
  int result;
  std::wstring error;  // errorText
  const char* log;     // one of the lines logged
  Asked asked = {};
};

// Found by argument-dependent lookup, so gtest prints a failing row by its name instead of dumping
// the struct's bytes.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

// A text byte above 0x7F in a wide text, sign-extended as a signed char is:
// 0xE9 is -0x17.
constexpr wchar_t kE9Widened = static_cast<wchar_t>(-0x17);

class DriverFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(DriverFailure, IsReportedAsThePathReportsIt) {
  Load(GetParam().more);
  // The request starts from the path defaults and is then changed to the row's request type, value
  // and text.
  MonitorApi request = GetVcp(GetParam().gpu);
  request.requestType = GetParam().asked.type;
  request.vcpValue = GetParam().asked.value;
  request.vcpText = GetParam().asked.text;
  EXPECT_EQ(request.SendRequest(), GetParam().result);
  EXPECT_EQ(request.errorText, GetParam().error);
  // A failure must not overwrite the caller's value, whether it was a read sentinel of -1 or a set
  // value such as -300.
  EXPECT_EQ(request.vcpValue, GetParam().asked.value);
  // No failure may leave a model name behind.
  EXPECT_EQ(request.GetModel(), "");
  EXPECT_THAT(test::LogCapture::Lines(), Contains(GetParam().log));
  // Every failure branch releases the driver's library.
  for (const wchar_t* library : {L"nvapi64.dll", L"ControlLib.dll", L"atiadlxx.dll", L"atiadlxy.dll"})
    EXPECT_EQ(GetModuleHandleW(library), nullptr) << library;
}

// Each row is named by its name field, for example
// Paths/DriverFailure.IsReportedAsThePathReportsIt/NvidiaWriteFails. Rows whose fault gives no
// effect expect -1 in the NVIDIA texts and 0x40000000 in the Intel texts.
INSTANTIATE_TEST_SUITE_P(
    Paths, DriverFailure,
    ::testing::Values(
        Failure{"NvidiaLibraryMissing", L"nvidia", R"(, "drivers": {"nvidia": {"libraries": []}})", -1,
                L"NvAPI_Initialize failed with status: -2",
                "ERROR i2c_main \xB3\xF5\xCA\xBC\xBB\xAF\xCA\xA7\xB0\xDC\xA3\xBA-2"},
        Failure{"NvidiaGpuListFails", L"nvidia", R"(, "faults": [{"at": "nvapi.EnumPhysicalGPUs", "effect": "-6"}])", -3,
                L"NvAPI_EnumPhysicalGPUs failed with status: -6", "ERROR i2c_main NvAPI_EnumPhysicalGPUs failed:-6"},
        Failure{"NvidiaDisplayListFails", L"nvidia", R"(, "faults": [{"at": "nvapi.EnumNvidiaDisplayHandle"}])", -2,
                L"NvAPI_EnumNvidiaDisplayHandle failed with status: -1",
                "ERROR i2c_main NvAPI_EnumNvidiaDisplayHandle failed:-1"},
        Failure{"NvidiaDisplayGpusFail", L"nvidia",
                R"(, "faults": [{"at": "nvapi.GetPhysicalGPUsFromDisplay", "effect": "-5"}])", -4,
                L"NvAPI_GetPhysicalGPUsFromDisplay failed with status: -5",
                "ERROR i2c_main NvAPI_GetPhysicalGPUsFromDisplay failed:-5"},
        Failure{"NvidiaOutputIdFails", L"nvidia", R"(, "faults": [{"at": "nvapi.GetAssociatedDisplayOutputId"}])", -5,
                L"NvAPI_GetAssociatedDisplayOutputId failed with status: -1",
                "ERROR i2c_main NvAPI_GetAssociatedDisplayOutputId failed:-1"},
        Failure{"NvidiaWriteFails", L"nvidia", R"(, "faults": [{"at": "nvapi.I2CWrite"}])", -7,
                L"NvAPI GetCapability failed for GPU handle: 256, Output ID: 1, VCP Code: 16",
                "ERROR GetCapability NvAPI_I2CWrite (revise brightness) failed with status: -1"},
        Failure{"NvidiaSetFails", L"nvidia", R"(, "faults": [{"at": "nvapi.I2CWrite", "effect": "-3"}])", -8,
                L"NvAPI SetCapability failed for GPU handle: 256, Output ID: 1, VCP Code: 16, Value: -300",
                "ERROR SetCapability NvAPI_I2CWrite (revise brightness) failed with status: -3",
                {RequestSetVcp, -300}},
        Failure{"NvidiaUnknownRequestType", L"nvidia", "", -9, L"NvAPI Invalid request type: 7",
                "INFO i2c_main \xB3\xF5\xCA\xBC\xBB\xAF\xB3\xC9\xB9\xA6", {7}},
        Failure{"NvidiaEdidFails", L"nvidia", R"(, "faults": [{"at": "nvapi.GPU_GetEDID", "effect": "-6"}])", -11, L"",
                "ERROR NvAPI_GPU_GetEDID failed for display: 1, status: -6", {RequestEdid}},
        // The text's bytes each become one wide character.
        Failure{"NvidiaTextSetFails", L"nvidia", R"(, "faults": [{"at": "nvapi.I2CWrite"}])", -13,
                std::wstring(L"NvAPI SetStrCapability failed for GPU handle: 256, Output ID: 1, VCP Code: 16, Value: A") +
                    kE9Widened + L"~",
                "ERROR SetCapability NvAPI_I2CWrite (revise brightness) failed with status: -1",
                {RequestSetVcpString, -1, "A\xE9~"}},
        Failure{"IntelLibraryMissing", L"intel", R"(, "drivers": {"intel": {"libraries": []}})", 0x40000001, L"",
                "ERROR intel_i2c_main ctlInit returned failure code: 0x40000001"},
        Failure{"IntelDeviceListFails", L"intel", R"(, "faults": [{"at": "igcl.ctlEnumerateDevices", "effect": "0x40000005"}])",
                0x40000005, L"", "ERROR intel_i2c_main ctlEnumerateDevices returned failure code: 0x40000005"},
        Failure{"IntelDeviceListFailsWhenRead", L"intel", R"(, "faults": [{"at": "igcl.ctlEnumerateDevices", "after": 1}])",
                0x40000000, L"", "ERROR intel_i2c_main ctlEnumerateDevices1 returned failure code: 0x40000000"},
        // The adapter's output count, then its outputs.
        Failure{"IntelOutputCountFails", L"intel", R"(, "faults": [{"at": "igcl.ctlEnumerateDisplayOutputs"}])", 0x40000000,
                L"", "ERROR ctlEnumerateDisplayOutputs returned failure code: 0x40000000"},
        Failure{"IntelOutputListFails", L"intel",
                R"(, "faults": [{"at": "igcl.ctlEnumerateDisplayOutputs", "after": 1, "effect": "0x40000005"}])", 0x40000005,
                L"", "ERROR ctlEnumerateDisplayOutputs returned failure code: 0x40000005"},
        // The descriptor's size, then its bytes.
        Failure{"IntelEdidSizeFails", L"intel", R"(, "faults": [{"at": "igcl.ctlPanelDescriptorAccess"}])", 0x40000000, L"",
                "ERROR ctlPanelDescriptorAccess for querying DescriptorDataSize for extension block returned failure code: "
                "0x40000000",
                {RequestEdid}},
        Failure{"IntelEdidFails", L"intel", R"(, "faults": [{"at": "igcl.ctlPanelDescriptorAccess", "after": 1}])",
                0x40000000, L"", "ERROR ctlPanelDescriptorAccess for extension block 0 returned failure code: 0x40000000",
                {RequestEdid}},
        Failure{"IntelReadFails", L"intel", R"(, "faults": [{"at": "igcl.ctlI2CAccess", "after": 1}])", 0x40000000, L"",
                "ERROR ctlI2CAccess for I2C read returned failure code: 0x40000000"},
        Failure{"AmdLibraryMissing", L"amd", R"(, "drivers": {"amd": {"libraries": []}})", -1, L"",
                "ERROR amd_i2c_main \xB3\xF5\xCA\xBC\xBB\xAF" "ADL\xCA\xA7\xB0\xDC"},
        Failure{"AmdCreateFails", L"amd", R"(, "faults": [{"at": "amd.create", "effect": "-2"}])", -1, L"",
                "ERROR ADL_Main_Control_Create failed with error code: -2"},
        Failure{"AmdWriteFails", L"amd", R"(, "faults": [{"at": "amd.ddc"}])", -1, L"",
                "ERROR GetVcpVauleApi vGetVcpCommand failed for Adapter Index: 0, Display Index: 0"},
        Failure{"AmdEdidFails", L"amd", R"(, "faults": [{"at": "amd.edid", "effect": "-8"}])", -1, L"",
                "ERROR Failed to retrieve EDID data, ADL_Err: -8", {RequestEdid}}),
    [](const auto& info) { return std::string(info.param.name); });

// A library that lacks an entry point DisplayKit needs: the path says so on
// standard output, fails, and gives the library back.
TEST(MonitorApi, AnAmdLibraryWithoutAnEntryPointIsRefused) {
  // The machine is loaded first, so the AMD path can reach its library load.
  Load("");
  // Loaded first, it is the library a load by name gets.
  HMODULE incomplete =
      LoadLibraryW((test::ProgramFolder() + L"\\adl-variants\\without-ddc-block-access\\atiadlxx.dll").c_str());
  // If this library cannot be loaded, the test would not be checking the refusal at all, so it
  // stops here.
  ASSERT_NE(incomplete, nullptr);
  MonitorApi request = GetVcp(L"amd");
  ::testing::internal::CaptureStdout();
  // The path writes its message to standard output, so it is captured only around this call.
  const int result = request.SendRequest();
  // Without a line end: the log's console line follows at once.
  const std::string line = "Error: ADL initialization failed! This app will NOT work!";
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(output.starts_with(line)) << output;
  EXPECT_FALSE(output.substr(line.size()).starts_with("\n")) << output;
  EXPECT_EQ(result, -1);
  EXPECT_EQ(request.errorText, L"");
  EXPECT_THAT(test::LogCapture::Lines(),
              Contains("ERROR amd_i2c_main \xB3\xF5\xCA\xBC\xBB\xAF" "ADL\xCA\xA7\xB0\xDC"));
  // The refusal comes before any ADL call is recorded.
  EXPECT_TRUE(sim::World::Get().TheRecorder().CallsOf("adl").empty());
  // LoadLibrary keeps a reference count, so the library unloads only when every load has been
  // matched. A null handle after the test releases its own reference shows that the path released
  // its reference too.
  FreeLibrary(incomplete);
  EXPECT_EQ(GetModuleHandleW(L"atiadlxx.dll"), nullptr);
}

// An initialisation that fails once leaves nothing behind: the next request
// loads the driver afresh and goes through.
class FailingOnce : public ::testing::TestWithParam<std::pair<const wchar_t*, const char*>> {};

// The fault fires only once. The first request must fail; the loop then sends two more, so that a
// success following a success is checked as well as the first recovery.
TEST_P(FailingOnce, DoesNotBlockLaterRequests) {
  Load(std::string(R"(, "faults": [{"at": ")") + GetParam().second + R"(", "times": 1}])");
  MonitorApi first = GetVcp(GetParam().first);
  EXPECT_NE(first.SendRequest(), 0);
  for (int i = 0; i < 2; ++i) {
    MonitorApi later = GetVcp(GetParam().first);
    EXPECT_EQ(later.SendRequest(), 0);
    EXPECT_EQ(later.vcpValue, 7);
  }
}

// Each pair is a path and the initialisation step that fails once on it.
INSTANTIATE_TEST_SUITE_P(Paths, FailingOnce,
                         ::testing::Values(std::pair{L"nvidia", "nvapi.Initialize"}, std::pair{L"intel", "igcl.ctlInit"},
                                           std::pair{L"amd", "amd.create"}));

// No machine is loaded. The check is case-sensitive, so "NVIDIA" is refused although "nvidia" is a
// path, and an empty text is refused too.
TEST(MonitorApi, AnUnknownGpuTypeIsRefused) {
  test::LogCapture::Install();
  for (const wchar_t* gpu : {L"NVIDIA", L"unknown", L""}) {
    MonitorApi request = GetVcp(gpu);
    EXPECT_EQ(request.SendRequest(), -1);
    EXPECT_EQ(request.errorText, std::wstring(L"Unsupported GPU type: ") + gpu);
  }
  // front() needs at least one captured line; the first comes from the first text tried, "NVIDIA".
  EXPECT_EQ(test::LogCapture::Lines().front(), "ERROR Unsupported GPU type: NVIDIA");
}

// On NVIDIA and Intel, a monitor the path does not have gives 0 with the read sentinel still -1.
// On AMD, the same case gives -1 and a log line. None of the three sends anything over DDC/CI.
TEST(MonitorApi, NoMonitorOfThePathIsNoFailure) {
  Load("");
  MonitorApi nvidia = GetVcp(L"nvidia", "\\\\.\\DISPLAY9");
  EXPECT_EQ(nvidia.SendRequest(), 0);
  EXPECT_EQ(nvidia.vcpValue, -1);
  EXPECT_EQ(nvidia.errorText, L"");
  MonitorApi intel = GetVcp(L"intel", nullptr, 2);  // the adapter has one output
  EXPECT_EQ(intel.SendRequest(), 0);
  EXPECT_EQ(intel.vcpValue, -1);
  MonitorApi amd = GetVcp(L"amd", "\\\\.\\DISPLAY9");
  EXPECT_EQ(amd.SendRequest(), -1);
  EXPECT_THAT(test::LogCapture::Lines(), Contains("ERROR Display not found: \\\\.\\DISPLAY9"));
  EXPECT_TRUE(sim::World::Get().TheRecorder().CallsOf("ddcci").empty());
}

TEST(MonitorApi, ANegativeIntelIndexNeverLoadsTheLibrary) {
  Load("");
  // Built with index 0 and then made negative, because GetVcp turns any negative index into the
  // default.
  MonitorApi request = GetVcp(L"intel", nullptr, 0);
  request.monitorIndex = -3;
  EXPECT_EQ(request.SendRequest(), -1);
  EXPECT_EQ(request.errorText, L"Intel Invalid monitor index");
  EXPECT_TRUE(sim::World::Get().TheRecorder().CallsOf("igcl").empty());
}

// The machine is loaded directly, without Load, so no log capture is installed and only the result
// and errorText are checked.
TEST(MonitorApi, AnIntelOutputWithoutAnAttachedMonitorIsSkipped) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [{"description": "Intel(R) Arc", "outputs": [
      {"monitors": [{"device_id": "I", "attached": false}]}]}]}})"),
            "");
  MonitorApi request = GetVcp(L"intel", nullptr, 0);
  EXPECT_EQ(request.SendRequest(), 0);
  // The reason is given in errorText even though the result is 0.
  EXPECT_EQ(request.errorText, L"Display 0 is not attached, skipping the call for this display");
}

// The only monitor is marked inactive, and the request names DISPLAY1 on the AMD path.
TEST(MonitorApi, AnAmdAdapterWithoutAMappedDisplaySendsNothing) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [{"description": "AMD Radeon", "outputs": [
      {"monitors": [{"device_id": "A", "active": false}]}]}]}})"),
            "");
  MonitorApi request = GetVcp(L"amd", "\\\\.\\DISPLAY1");
  EXPECT_EQ(request.SendRequest(), 0);
  // Nothing was read, so the sentinel stays at -1.
  EXPECT_EQ(request.vcpValue, -1);
  EXPECT_TRUE(sim::World::Get().TheRecorder().CallsOf("ddcci").empty());
}

// An Intel set the path carries out without reaching a monitor: nothing
// goes over the bus, and the reason is the request's.
struct UnreachedIntelSet {
  const char* name;
  const char* machine;
  int monitorIndex;
  // The errorText the set must leave behind.
  const wchar_t* error;
  const char* log = nullptr;  // one of the lines logged
};

void PrintTo(const UnreachedIntelSet& u, std::ostream* os) { *os << u.name; }

class IntelSet : public ::testing::TestWithParam<UnreachedIntelSet> {};

// A set of value 5 that reaches no monitor still returns 0. The reason is given only in errorText,
// and frameWritten stays false.
TEST_P(IntelSet, ThatReachesNoMonitorSaysWhy) {
  ASSERT_EQ(sim::World::Get().LoadText(GetParam().machine), "");
  test::LogCapture::Install();
  MonitorApi request = GetVcp(L"intel", nullptr, GetParam().monitorIndex);
  request.requestType = RequestSetVcp;
  request.vcpValue = 5;
  EXPECT_EQ(request.SendRequest(), 0);
  EXPECT_EQ(request.errorText, GetParam().error);
  EXPECT_FALSE(request.frameWritten);
  EXPECT_TRUE(sim::World::Get().TheRecorder().CallsOf("ddcci").empty());
  if (GetParam().log) EXPECT_THAT(test::LogCapture::Lines(), Contains(GetParam().log));
  // A read of the same goes nowhere either.
  MonitorApi read = GetVcp(L"intel", nullptr, GetParam().monitorIndex);
  EXPECT_EQ(read.SendRequest(), 0);
  EXPECT_EQ(read.vcpValue, -1);
  EXPECT_EQ(read.errorText, L"");
  EXPECT_TRUE(sim::World::Get().TheRecorder().CallsOf("ddcci").empty());
}

// Each row gives a machine and index where the Intel path cannot find a monitor to write to, named
// by the row's name field.
INSTANTIATE_TEST_SUITE_P(
    Paths, IntelSet,
    ::testing::Values(
        // The request names no adapter and the library lists two.
        UnreachedIntelSet{"BesideAnotherIntelAdapter", R"({"displays": {"adapters": [
            {"description": "Intel(R) Arc A380", "outputs": [{"monitors": [{"device_id": "A", "vcp": [{"code": 16, "value": 7}]}]}]},
            {"description": "Intel(R) UHD Graphics", "outputs": [{"monitors": [{"device_id": "B", "vcp": [{"code": 16, "value": 7}]}]}]}]}})",
                          0, L"Intel adapter unknown for display: \\\\.\\DISPLAY1"},
        // The request names no adapter and the library lists none.
        UnreachedIntelSet{"WithoutAnIntelAdapter", R"({"drivers": {"intel": {"libraries": ["ControlLib.dll"]}},
            "displays": {"adapters": [{"description": "Intel(R) UHD Graphics", "gpu": "none",
            "outputs": [{"monitors": [{"device_id": "A", "vcp": [{"code": 16, "value": 7}]}]}]}]}})",
                          0, L"Intel adapter not found for display: \\\\.\\DISPLAY1"},
        UnreachedIntelSet{"WithoutAnOutputAtTheIndex", R"({"displays": {"adapters": [{"description": "Intel(R) UHD Graphics",
            "outputs": [{"monitors": [{"device_id": "A", "vcp": [{"code": 16, "value": 7}]}]}]}]}})",
                          2, L"Display 2 not found, skipping the call for this display"},
        // The library's only adapter lists no output.
        UnreachedIntelSet{"OnAnAdapterWithoutOutputs", R"({"displays": {"adapters": [{"description": "Intel(R) UHD Graphics",
            "outputs": []}]}})",
                          0, L"Display 0 not found, skipping the call for this display",
                          "WARNING Invalid Display Count. skipping display enumration for adapter:0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Its failure is logged and the request goes on.
TEST(MonitorApi, TheOnlyIntelAdapterServesTheAdapterNamedWhenItsIdentityCannotBeRead) {
  Load(R"(, "faults": [{"at": "igcl.ctlGetDeviceProperties"}])");
  MonitorApi request = GetVcp(L"intel");
  // A non-zero LUID asks for one adapter in particular. Because the adapter's properties cannot be
  // read, the only Intel adapter is used, and the read still returns 7.
  request.adapterLuid = LUID{0x4242, 0};
  EXPECT_EQ(request.SendRequest(), 0);
  EXPECT_EQ(request.vcpValue, 7);
  EXPECT_THAT(test::LogCapture::Lines(), Contains("ERROR ctlGetDeviceProperties returned failure code: 0x40000000"));
}

// One AMD adapter has twenty outputs. DISPLAY16 is served, but DISPLAY18 is reported as not found
// even though more than eighteen outputs exist.
TEST(MonitorApi, OnlyTheFirstSixteenAmdAdaptersAreSearched) {
  std::string outputs;
  // No comma goes before the first output, so twenty entries give one valid JSON array.
  for (int i = 0; i < 20; ++i) outputs += std::string(i ? "," : "") + R"({"monitors": [{"device_id": "A"}]})";
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [{"description": "AMD Radeon", "outputs": [)" +
                                       outputs + "]}]}}"),
            "");
  test::LogCapture::Install();
  // Only the result is checked here; the sixteenth output's monitor has no VCP value to read.
  MonitorApi sixteenth = GetVcp(L"amd", "\\\\.\\DISPLAY16");
  EXPECT_EQ(sixteenth.SendRequest(), 0);
  MonitorApi eighteenth = GetVcp(L"amd", "\\\\.\\DISPLAY18");
  EXPECT_EQ(eighteenth.SendRequest(), -1);
  EXPECT_THAT(test::LogCapture::Lines(), Contains("ERROR Display not found: \\\\.\\DISPLAY18"));
}

}  // namespace
