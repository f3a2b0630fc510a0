// The C exports of the display settings, the ICC profiles, HDR, WMI
// brightness and the EDID list. Each serves CApiMonitors (HDR and WMI
// brightness need no object) and reports failure only through its result; a
// null text argument gets the failure value, and no exception leaves one.
#include <string>

#include "c_text.h"
#include "displaykit/qlm_monitor.h"
#include "monitors.h"
#include "text_conversion.h"

extern "C" char* QlmMonitorGetDisplayResolutions(const wchar_t* monitorId) {
  try {
    if (!monitorId) return CopyToCText({});
    return CopyToCText(WStringToUtf8(CApiMonitors.GetDisplayResolutions(monitorId).c_str()));
  } catch (...) {
    return CopyToCText({});
  }
}

extern "C" int QlmMonitorSetDisplayResolution(const wchar_t* monitorId, const wchar_t* resolution) {
  try {
    if (!monitorId || !resolution) return -1;
    return CApiMonitors.SetDisplayResolution(monitorId, resolution);
  } catch (...) {
    return -1;
  }
}

extern "C" bool QlmMonitorScreenRotation(const wchar_t* monitorId, int rotation) {
  try {
    return monitorId && CApiMonitors.ScreenRotation(monitorId, static_cast<std::uint32_t>(rotation));
  } catch (...) {
    return false;
  }
}

extern "C" bool QlmMonitorSetMainMonitor(const wchar_t* monitorId) {
  try {
    return monitorId && CApiMonitors.SetMainMonitor(monitorId);
  } catch (...) {
    return false;
  }
}

extern "C" char* QlmMonitorGetMonitorsEDIDInfo(void) {
  try {
    return CopyToCText(WStringToUtf8(QLMMonitors::GetMonitorsEDIDInfo().c_str()));
  } catch (...) {
    return CopyToCText({});
  }
}

extern "C" bool QlmMonitorSetUseICCProfile(const wchar_t* monitorId, int use) {
  try {
    return monitorId && CApiMonitors.SetUseICCProfile(monitorId, use);
  } catch (...) {
    return false;
  }
}

extern "C" bool QlmMonitorUseICCProfile(const wchar_t* monitorId, const wchar_t* profileName) {
  try {
    return monitorId && profileName && CApiMonitors.UseICCProfile(monitorId, profileName);
  } catch (...) {
    return false;
  }
}

extern "C" int QlmMonitorGetWmiBrightness(const wchar_t* monitorId) {
  try {
    if (!monitorId) return -1;
    return QLMMonitors::GetWmiBrightness(monitorId);
  } catch (...) {
    return -1;
  }
}

extern "C" bool QlmMonitorSetWmiBrightness(const wchar_t* monitorId, int brightness) {
  try {
    return monitorId && QLMMonitors::SetWmiBrightness(monitorId, brightness);
  } catch (...) {
    return false;
  }
}

extern "C" bool QlmMonitorEnableHDR(const wchar_t* monitorId, bool on) {
  try {
    return monitorId && QLMMonitors::StartCloseHDR(monitorId, on);
  } catch (...) {
    return false;
  }
}
