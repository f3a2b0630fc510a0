// The names DisplayKit's file exports, and only those: the C exports, the
// JNI natives, and the Intel Control Library functions of its wrapper.
#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "displaykit_module.h"
#include "platform/testing/export_table.h"

namespace {

// The C exports exactly as the module spells them. The comparison is by exact string, so each
// entry must match the exported name letter for letter.
const char* const kCExports[] = {
    "QlmMonitorInit", "QlmMonitorGetMonitors", "QlmMonitorFreeString", "QlmMonitorGetWinList",
    "QlmMonitorSetWinConfig", "QlmMonitorGetWinConfig", "QlmMonitorGetScreenAndWinInfo",
    "QlmMonitorSetWinPosAndSize", "QlmMonitoSetLogCallback", "QlmMonitoSetWindowChangeCallback",
    "QlmMonitoSetMonitorChangeCallback", "QlmMonitoSetMonitorAttrChangeCallback", "QlmMonitorSetWinHook",
    "QlmMonitorUnsetWinHook", "QlmMonitorGetAblitiy", "QlmMonitorGetWinAblitiy", "QlmMonitorGetVcpValue",
    "QlmMonitorGetWinVcpValue", "QlmMonitorGetVcpStringValue", "QlmMonitorSetVcpValue", "QlmMonitorSetWinVcpValue",
    "QlmMonitorSetVCPStringValue", "QlmMonitorGetWmiBrightness", "QlmMonitorSetWmiBrightness",
    "QlmMonitorGetDisplayResolutions", "QlmMonitorSetDisplayResolution", "QlmMonitorScreenRotation",
    "QlmMonitorSetMainMonitor", "QlmMonitorSetUseICCProfile", "QlmMonitorUseICCProfile",
    "QlmMonitorGetMonitorsEDIDInfo", "QlmMonitorHasDriver"};
// Only the suffixes of the JNI natives. The test adds the Java class prefix to each before
// comparing.
const char* const kJavaNatives[] = {
    "Init", "Monitors", "GetWinList", "SetWinConfig", "GetWinConfig", "GetScreenAndWinInfo", "SetWinPosAndSize",
    "SetWinHook", "UnsetWinHook", "GetMonitorAblitiy", "GetMonitorWinAblitiy", "GetVCPValue", "GetVCPWinValue",
    "GetVCPStringValue", "SetVCPValue", "SetVCPWinValue", "SetVCPStringValue", "GetWmiBrightness",
    "SetWmiBrightness", "GetDisplayResolutions", "SetDisplayResolution", "ScreenRotation", "SetMainMonitor",
    "SetUseICCProfile", "UseICCProfile", "HasDriver"};
// Functions of the control library that the wrapper exports under their own unprefixed names.
const char* const kControlLibrary[] = {
    "ctlInit", "ctlClose", "ctlEnumerateDevices", "ctlGetDeviceProperties", "ctlEnumerateDisplayOutputs",
    "ctlGetDisplayProperties", "ctlI2CAccess", "ctlPanelDescriptorAccess", "ctlAUXAccess"};

// The expected list joins the three tables. A name in the file but absent here counts as
// unexpected, and one listed here but not exported counts as missing.
TEST(DisplayKitExports, AreItsNamesAndOnlyThose) {
  std::vector<std::string> expected(std::begin(kCExports), std::end(kCExports));
  for (const char* native : kJavaNatives) expected.push_back(std::string("Java_com_brevanto_monitor_QLM_") + native);
  expected.insert(expected.end(), std::begin(kControlLibrary), std::end(kControlLibrary));

  // Loads the module. GetModuleHandleW then finds the copy already loaded, so the exports are read
  // from the very file in use.
  test::DisplayKit displayKit;
  ASSERT_TRUE(displayKit.Loaded());
  wchar_t path[MAX_PATH] = {};
  ASSERT_NE(GetModuleFileNameW(GetModuleHandleW(L"DisplayKit.dll"), path, MAX_PATH), 0u);
  const auto difference = platform::testing::CompareExports(expected, path);
  // Comparing with empty vectors makes a failure print the offending names themselves rather than
  // just a count.
  EXPECT_EQ(difference.missing, std::vector<std::string>{});
  EXPECT_EQ(difference.unexpected, std::vector<std::string>{});
}

}  // namespace
