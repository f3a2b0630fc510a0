// Our NVAPI kit and Control Library loader over the simulated drivers: what
// they load and unload, and what they answer without a driver.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "sim/world.h"
#include "vendor/igcl.h"
#include "vendor/nvapi.h"

namespace {

// The simulated machine: one NVIDIA and one Intel adapter, each with a single monitor.
constexpr char kMachine[] = R"({"displays": {"adapters": [
    {"description": "NVIDIA GeForce RTX 3060", "outputs": [{"monitors": [{"device_id": "N"}]}]},
    {"description": "Intel(R) UHD Graphics 770", "outputs": [{"monitors": [{"device_id": "I"}]}]}]})";

// more must start with a comma, since it adds top-level keys after "displays" and this function
// supplies the closing brace; an empty string from LoadText means the text loaded.
void Load(const std::string& more = "") {
  ASSERT_EQ(sim::World::Get().LoadText(std::string(kMachine) + more + "}"), "");
}

TEST(NvApiKit, CountsInitialisationsAndUnloadsTheDriverAtZero) {
  Load();
  NvDisplayHandle display = nullptr;
  // Before any Initialize both a forwarded call and Unload are refused.
  EXPECT_EQ(NvAPI_EnumNvidiaDisplayHandle(0, &display), NVAPI_API_NOT_INITIALIZED);
  EXPECT_EQ(NvAPI_Unload(), NVAPI_API_NOT_INITIALIZED);
  ASSERT_EQ(NvAPI_Initialize(), NVAPI_OK);
  ASSERT_EQ(NvAPI_Initialize(), NVAPI_OK);
  EXPECT_EQ(NvAPI_EnumNvidiaDisplayHandle(0, &display), NVAPI_OK);
  // Index 0 is the only NVIDIA display, so index 1 ends the enumeration.
  EXPECT_EQ(NvAPI_EnumNvidiaDisplayHandle(1, &display), NVAPI_END_ENUMERATION);
  EXPECT_EQ(NvAPI_Unload(), NVAPI_OK);
  // Two Initialize calls need two Unloads: after the first the driver stays loaded, after the
  // second it is gone.
  EXPECT_NE(GetModuleHandleW(L"nvapi64.dll"), nullptr);
  EXPECT_EQ(NvAPI_Unload(), NVAPI_OK);
  EXPECT_EQ(GetModuleHandleW(L"nvapi64.dll"), nullptr);
}

TEST(NvApiKit, WithoutTheDriverOrWhenItFailsNothingStaysLoaded) {
  // An empty library list leaves the driver absent, so loading it fails.
  Load(R"(, "drivers": {"nvidia": {"libraries": []}})");
  EXPECT_EQ(NvAPI_Initialize(), NVAPI_LIBRARY_NOT_FOUND);
  // The fault makes the driver's Initialize answer -6, which comes back as
  // NVAPI_NVIDIA_DEVICE_NOT_FOUND, and the kit must not keep the library loaded after it.
  Load(R"(, "faults": [{"at": "nvapi.Initialize", "effect": "-6"}])");
  EXPECT_EQ(NvAPI_Initialize(), NVAPI_NVIDIA_DEVICE_NOT_FOUND);
  EXPECT_EQ(GetModuleHandleW(L"nvapi64.dll"), nullptr);
  NvU32 count = 0;
  NvPhysicalGpuHandle gpus[NVAPI_MAX_PHYSICAL_GPUS] = {};
  // With no successful Initialize, forwarded calls stay refused.
  EXPECT_EQ(NvAPI_EnumPhysicalGPUs(gpus, &count), NVAPI_API_NOT_INITIALIZED);
}

TEST(ControlLibraryLoader, InitLoadsAndASuccessfulCloseUnloads) {
  Load();
  std::uint32_t count = 0;
  // Before ctlInit no library is loaded, so even a count query is refused.
  EXPECT_EQ(ctlEnumerateDevices(nullptr, &count, nullptr), CTL_RESULT_ERROR_NOT_INITIALIZED);
  ctl_init_args_t args{};
  args.Size = sizeof args;
  args.AppVersion = 0x10001;
  ctl_api_handle_t api = nullptr;
  ASSERT_EQ(ctlInit(&args, &api), CTL_RESULT_SUCCESS);
  EXPECT_EQ(ctlEnumerateDevices(api, &count, nullptr), CTL_RESULT_SUCCESS);
  // Of kMachine's two adapters only one is counted by the Control Library.
  EXPECT_EQ(count, 1u);
  EXPECT_NE(ctlClose(nullptr), CTL_RESULT_SUCCESS);  // a failed close keeps the library
  EXPECT_NE(GetModuleHandleW(L"ControlLib.dll"), nullptr);
  EXPECT_EQ(ctlClose(api), CTL_RESULT_SUCCESS);
  EXPECT_EQ(GetModuleHandleW(L"ControlLib.dll"), nullptr);
  // The successful close unloaded the library, so the old handle reaches nothing.
  EXPECT_EQ(ctlEnumerateDevices(api, &count, nullptr), CTL_RESULT_ERROR_NOT_INITIALIZED);
}

// Starts the library as the tests below need it; the handle returned is needed for their final
// ctlClose.
ctl_api_handle_t InitControlLibrary() {
  ctl_init_args_t args{};
  args.Size = sizeof args;
  args.AppVersion = 0x10001;
  ctl_api_handle_t api = nullptr;
  EXPECT_EQ(ctlInit(&args, &api), CTL_RESULT_SUCCESS);
  return api;
}

// Points pDeviceID at a local LUID with its size, so the library writes the whole LUID there;
// properties is taken by reference so the caller can read the other fields it fills.
LUID LuidOf(ctl_device_adapter_handle_t adapter, ctl_device_adapter_properties_t& properties) {
  LUID luid{};
  properties.Size = sizeof properties;
  properties.pDeviceID = &luid;
  properties.device_id_size = sizeof luid;
  EXPECT_EQ(ctlGetDeviceProperties(adapter, &properties), CTL_RESULT_SUCCESS);
  return luid;
}

// The device id is the adapter's whole LUID, as the display configuration
// gives it: the identity DisplayKit matches an adapter by.
TEST(ControlLibraryLoader, ForwardsTheDevicePropertiesWithTheWholeLuid) {
  // luid 35372 is 0x8A2C, expected back as LowPart, and luid_high 3 as HighPart.
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [{"description": "Intel(R) Arc A770",
      "luid": 35372, "luid_high": 3, "outputs": [{"monitors": [{"device_id": "I"}]}]}]}})"),
            "");
  ctl_api_handle_t api = InitControlLibrary();
  std::uint32_t count = 1;
  ctl_device_adapter_handle_t adapter = nullptr;
  ASSERT_EQ(ctlEnumerateDevices(api, &count, &adapter), CTL_RESULT_SUCCESS);
  ctl_device_adapter_properties_t properties{};
  const LUID luid = LuidOf(adapter, properties);
  EXPECT_EQ(luid.LowPart, 0x8A2Cu);
  EXPECT_EQ(luid.HighPart, 3);
  EXPECT_EQ(properties.pci_vendor_id, 0x8086u);
  EXPECT_EQ(ctlClose(api), CTL_RESULT_SUCCESS);
}

// A driver may list its adapters in an order of its own: the machine's.
TEST(ControlLibraryLoader, ForwardsTheAdaptersInTheLibrarysOrder) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [
      {"description": "Intel(R) UHD Graphics 770", "luid": 16, "igcl_index": 2, "outputs": [{"monitors": [{"device_id": "U"}]}]},
      {"description": "NVIDIA GeForce RTX 3060", "luid": 17, "outputs": [{"monitors": [{"device_id": "N"}]}]},
      {"description": "Intel(R) Arc A770", "luid": 18, "igcl_index": 0, "outputs": [{"monitors": [{"device_id": "A"}]}]},
      {"description": "Intel(R) Arc A380", "luid": 19, "igcl_index": 2, "outputs": [{"monitors": [{"device_id": "B"}]}]}]}})"),
            "");
  ctl_api_handle_t api = InitControlLibrary();
  // Room for three: the NVIDIA adapter is not listed, leaving three Intel adapters.
  std::uint32_t count = 3;
  ctl_device_adapter_handle_t adapters[3] = {};
  ASSERT_EQ(ctlEnumerateDevices(api, &count, adapters), CTL_RESULT_SUCCESS);
  ASSERT_EQ(count, 3u);
  std::vector<DWORD> luids;
  for (auto* adapter : adapters) {
    ctl_device_adapter_properties_t properties{};
    luids.push_back(LuidOf(adapter, properties).LowPart);
  }
  // Sorted by igcl_index: the A770 (index 0, luid 18) first, then the UHD 770 (16) and the A380
  // (19), both at index 2, in the order the tree lists them.
  EXPECT_EQ(luids, (std::vector<DWORD>{18, 16, 19}));  // equal places keep the tree's order
  EXPECT_EQ(ctlClose(api), CTL_RESULT_SUCCESS);
}

TEST(ControlLibraryLoader, AMissingLibraryIsNotInitialised) {
  // A missing library makes ctlInit fail, and ctlClose then finds nothing to forward to.
  Load(R"(, "drivers": {"intel": {"libraries": []}})");
  ctl_init_args_t args{};
  args.Size = sizeof args;
  ctl_api_handle_t api = nullptr;
  EXPECT_EQ(ctlInit(&args, &api), CTL_RESULT_ERROR_NOT_INITIALIZED);
  EXPECT_EQ(ctlClose(api), CTL_RESULT_ERROR_NOT_INITIALIZED);
}

}  // namespace
