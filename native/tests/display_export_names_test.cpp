// DisplayKit's export table as the module file lists it (PE or ELF), whatever
// the machine: its C exports, its JNI natives and the ctl functions of the
// Control Library loader linked into it, and nothing else.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/export_table.h"
#include "test_paths.h"

namespace {

const char* const kCExports[] = {
    // The core object and the monitor list.
    "QlmMonitorInit", "QlmMonitorGetMonitors", "QlmMonitorFreeString",
    // The window operations.
    "QlmMonitorGetWinList", "QlmMonitorGetWinConfig", "QlmMonitorSetWinConfig", "QlmMonitorGetScreenAndWinInfo",
    "QlmMonitorSetWinPosAndSize",
    // The hook thread and the callback setters.
    "QlmMonitoSetLogCallback", "QlmMonitoSetWindowChangeCallback", "QlmMonitoSetMonitorChangeCallback",
    "QlmMonitoSetMonitorAttrChangeCallback", "QlmMonitorSetWinHook", "QlmMonitorUnsetWinHook",
    // The monitor operations.
    "QlmMonitorGetAblitiy", "QlmMonitorGetWinAblitiy", "QlmMonitorGetVcpValue", "QlmMonitorGetWinVcpValue",
    "QlmMonitorSetVcpValue", "QlmMonitorSetWinVcpValue", "QlmMonitorGetVcpStringValue", "QlmMonitorSetVCPStringValue",
    // The display, colour, brightness and EDID operations.
    "QlmMonitorGetDisplayResolutions", "QlmMonitorSetDisplayResolution", "QlmMonitorScreenRotation",
    "QlmMonitorSetMainMonitor", "QlmMonitorSetUseICCProfile", "QlmMonitorUseICCProfile", "QlmMonitorEnableHDR",
    "QlmMonitorGetMonitorsEDIDInfo", "QlmMonitorGetWmiBrightness", "QlmMonitorSetWmiBrightness",
    // The driver probe.
    "QlmMonitorHasDriver"};
const char* const kJniNatives[] = {
    "Java_com_brevanto_monitor_QLM_Init", "Java_com_brevanto_monitor_QLM_Monitors",
    "Java_com_brevanto_monitor_QLM_GetWinList", "Java_com_brevanto_monitor_QLM_GetWinConfig",
    "Java_com_brevanto_monitor_QLM_SetWinConfig", "Java_com_brevanto_monitor_QLM_GetScreenAndWinInfo",
    "Java_com_brevanto_monitor_QLM_SetWinPosAndSize", "Java_com_brevanto_monitor_QLM_SetWinHook",
    "Java_com_brevanto_monitor_QLM_UnsetWinHook", "Java_com_brevanto_monitor_QLM_GetMonitorAblitiy",
    "Java_com_brevanto_monitor_QLM_GetMonitorWinAblitiy", "Java_com_brevanto_monitor_QLM_GetVCPValue",
    "Java_com_brevanto_monitor_QLM_GetVCPWinValue", "Java_com_brevanto_monitor_QLM_SetVCPValue",
    "Java_com_brevanto_monitor_QLM_SetVCPWinValue", "Java_com_brevanto_monitor_QLM_GetVCPStringValue",
    "Java_com_brevanto_monitor_QLM_SetVCPStringValue", "Java_com_brevanto_monitor_QLM_GetDisplayResolutions",
    "Java_com_brevanto_monitor_QLM_SetDisplayResolution", "Java_com_brevanto_monitor_QLM_ScreenRotation",
    "Java_com_brevanto_monitor_QLM_SetMainMonitor", "Java_com_brevanto_monitor_QLM_SetUseICCProfile",
    "Java_com_brevanto_monitor_QLM_UseICCProfile", "Java_com_brevanto_monitor_QLM_EnableHDR",
    "Java_com_brevanto_monitor_QLM_GetWmiBrightness", "Java_com_brevanto_monitor_QLM_SetWmiBrightness",
    "Java_com_brevanto_monitor_QLM_HasDriver"};  // the EDID list has none
const char* const kControlLibraryLoader[] = {
    "ctlInit",      "ctlClose",     "ctlEnumerateDevices",     "ctlGetDeviceProperties", "ctlEnumerateDisplayOutputs",
    "ctlGetDisplayProperties", "ctlAUXAccess", "ctlI2CAccess", "ctlPanelDescriptorAccess"};

TEST(DisplayExportNames, TheTableHoldsEveryExportAndNothingElse) {
  std::vector<std::string> expected(std::begin(kCExports), std::end(kCExports));
  expected.insert(expected.end(), std::begin(kJniNatives), std::end(kJniNatives));
  expected.insert(expected.end(), std::begin(kControlLibraryLoader), std::end(kControlLibraryLoader));
  ASSERT_EQ(expected.size(), 33u + 27u + 9u);
  const auto difference = platform::testing::CompareExportTable(test::ProgramFolder() + L"\\DisplayKit.dll", expected);
  EXPECT_EQ(difference.missing, std::vector<std::string>{});
  EXPECT_EQ(difference.unexpected, std::vector<std::string>{});
}

}  // namespace
