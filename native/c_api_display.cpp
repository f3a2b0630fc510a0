// The C exports of the display settings, the ICC profiles, HDR, WMI
// brightness and the EDID list. Each serves CApiMonitors (HDR and WMI
// brightness need no object) and reports failure only through its result; a
// null text argument gets the failure value, and no exception leaves one.
#include <cstdint>

#include "c_export.h"
#include "displaykit/qlm_monitor.h"
#include "monitors.h"

extern "C" char* QlmMonitorGetDisplayResolutions(const wchar_t* monitorId) {
  if (!monitorId) return CopyToCText({});
  return TextResult([&] { return CApiMonitors.GetDisplayResolutions(monitorId); });
}

extern "C" int QlmMonitorSetDisplayResolution(const wchar_t* monitorId, const wchar_t* resolution) {
  if (!monitorId || !resolution) return -1;
  return platform::Guarded(-1, [&] { return CApiMonitors.SetDisplayResolution(monitorId, resolution); });
}

extern "C" bool QlmMonitorScreenRotation(const wchar_t* monitorId, int rotation) {
  return monitorId && platform::Guarded(false, [&] {
           return CApiMonitors.ScreenRotation(monitorId, static_cast<std::uint32_t>(rotation));
         });
}

extern "C" bool QlmMonitorSetMainMonitor(const wchar_t* monitorId) {
  return monitorId && platform::Guarded(false, [&] { return CApiMonitors.SetMainMonitor(monitorId); });
}

extern "C" char* QlmMonitorGetMonitorsEDIDInfo(void) { return TextResult(QLMMonitors::GetMonitorsEDIDInfo); }

extern "C" bool QlmMonitorSetUseICCProfile(const wchar_t* monitorId, int use) {
  return monitorId && platform::Guarded(false, [&] { return CApiMonitors.SetUseICCProfile(monitorId, use); });
}

extern "C" bool QlmMonitorUseICCProfile(const wchar_t* monitorId, const wchar_t* profileName) {
  return monitorId && profileName &&
         platform::Guarded(false, [&] { return CApiMonitors.UseICCProfile(monitorId, profileName); });
}

extern "C" int QlmMonitorGetWmiBrightness(const wchar_t* monitorId) {
  if (!monitorId) return -1;
  return platform::Guarded(-1, [&] { return QLMMonitors::GetWmiBrightness(monitorId); });
}

extern "C" bool QlmMonitorSetWmiBrightness(const wchar_t* monitorId, int brightness) {
  return monitorId && platform::Guarded(false, [&] { return QLMMonitors::SetWmiBrightness(monitorId, brightness); });
}

extern "C" bool QlmMonitorEnableHDR(const wchar_t* monitorId, bool on) {
  return monitorId && platform::Guarded(false, [&] { return QLMMonitors::StartCloseHDR(monitorId, on); });
}
