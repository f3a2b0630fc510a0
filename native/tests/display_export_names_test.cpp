// The display, colour, brightness and EDID-list entries in DisplayKit's
// export table, as the module file lists them (PE or ELF), whatever the
// machine.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing/export_table.h"

namespace {

const char* const kCExports[] = {
    "QlmMonitorGetDisplayResolutions", "QlmMonitorSetDisplayResolution", "QlmMonitorScreenRotation",
    "QlmMonitorSetMainMonitor",        "QlmMonitorSetUseICCProfile",     "QlmMonitorUseICCProfile",
    "QlmMonitorEnableHDR",             "QlmMonitorGetMonitorsEDIDInfo",  "QlmMonitorGetWmiBrightness",
    "QlmMonitorSetWmiBrightness"};
const char* const kJniNatives[] = {
    "Java_com_brevanto_monitor_QLM_GetDisplayResolutions", "Java_com_brevanto_monitor_QLM_SetDisplayResolution",
    "Java_com_brevanto_monitor_QLM_ScreenRotation",        "Java_com_brevanto_monitor_QLM_SetMainMonitor",
    "Java_com_brevanto_monitor_QLM_SetUseICCProfile",      "Java_com_brevanto_monitor_QLM_UseICCProfile",
    "Java_com_brevanto_monitor_QLM_EnableHDR",             "Java_com_brevanto_monitor_QLM_GetWmiBrightness",
    "Java_com_brevanto_monitor_QLM_SetWmiBrightness"};

// DisplayKit beside this program.
std::wstring DisplayKitPath() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring own(path, n);
  return own.substr(0, own.find_last_of(L"\\/") + 1) + L"DisplayKit.dll";
}

TEST(DisplayExportNames, EveryEntryOfTheTableIsExported) {
  const std::vector<std::string> exported = platform::testing::ExportedNames(DisplayKitPath());
  ASSERT_FALSE(exported.empty());
  auto holds = [&](const std::string& name) { return std::binary_search(exported.begin(), exported.end(), name); };
  for (const char* name : kCExports) EXPECT_TRUE(holds(name)) << name;
  for (const char* name : kJniNatives) EXPECT_TRUE(holds(name)) << name;
  // The EDID list has no Java counterpart.
  EXPECT_FALSE(holds("Java_com_brevanto_monitor_QLM_GetMonitorsEDIDInfo"));
}

}  // namespace
