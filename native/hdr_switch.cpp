// Switching the advanced colour (HDR) of a monitor's display through the
// display configuration. The display is the one whose source stands where
// the monitor's display monitor begins on the desktop.
#include <windows.h>

#include <string>

#include "display_paths.h"
#include "first_device_walk.h"
#include "logging.h"
#include "monitors.h"
#include "text_conversion.h"

// The records as Windows lays them out (the name record holds 16-bit
// characters there).
static_assert(sizeof(DISPLAYCONFIG_PATH_INFO) == 72);
static_assert(sizeof(DISPLAYCONFIG_MODE_INFO) == 64);
static_assert(sizeof(WCHAR) != 2 || sizeof(DISPLAYCONFIG_TARGET_DEVICE_NAME) == 420);
static_assert(sizeof(DISPLAYCONFIG_GET_ADVANCED_COLOR_INFO) == 32);
static_assert(sizeof(DISPLAYCONFIG_SET_ADVANCED_COLOR_STATE) == 24);

namespace {

struct HdrMonitorSearch {
  std::wstring monitorId;
  LONG x = 0;
  LONG y = 0;
  bool found = false;
};

// Stops at the display monitor whose monitor device at index 0 has the id.
BOOL CALLBACK HdrMonitorEnumProc(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
  auto& search = *reinterpret_cast<HdrMonitorSearch*>(context);
  MONITORINFOEXW info;
  if (!ShowsFirstDevice(monitor, search.monitorId, info)) return TRUE;
  search.x = info.rcMonitor.left;
  search.y = info.rcMonitor.top;
  search.found = true;
  return FALSE;
}

// Whether any source mode of the path's source stands at the position.
bool SourceStandsAt(const DisplayPaths& config, const DISPLAYCONFIG_PATH_INFO& path, LONG x, LONG y) {
  for (const auto& mode : config.modes)
    if (mode.infoType == DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE && SameAdapter(mode.adapterId, path.sourceInfo.adapterId) &&
        mode.id == path.sourceInfo.id && mode.sourceMode.position.x == x && mode.sourceMode.position.y == y)
      return true;
  return false;
}

template <typename Record>
Record TargetRequest(DISPLAYCONFIG_DEVICE_INFO_TYPE type, const DISPLAYCONFIG_PATH_INFO& path) {
  return DeviceRequest<Record>(type, path.targetInfo.adapterId, path.targetInfo.id);
}

bool SendAdvancedColorState(const DISPLAYCONFIG_PATH_INFO& path, bool enable, const std::string& id) {
  auto state = TargetRequest<DISPLAYCONFIG_SET_ADVANCED_COLOR_STATE>(DISPLAYCONFIG_DEVICE_INFO_SET_ADVANCED_COLOR_STATE,
                                                                     path);
  state.enableAdvancedColor = enable ? 1 : 0;
  const LONG result = DisplayConfigSetDeviceInfo(&state.header);
  const char* const change = enable ? "enable" : "disable";
  if (result != ERROR_SUCCESS) {
    LOG(ERROR) << "StartCloseHDR DisplayConfigSetDeviceInfo to " << change << " advanced color failed, error code: "
               << result;
    return false;
  }
  LOG(INFO) << "StartCloseHDR HDR is turned " << (enable ? "on" : "off") << " successfully for monitorId: " << id;
  return true;
}

}  // namespace

bool QLMMonitors::StartCloseHDR(const std::wstring& id, bool enable) {
  const std::string idText = WStringToUtf8(id);
  HdrMonitorSearch search{id};
  EnumDisplayMonitors(nullptr, nullptr, HdrMonitorEnumProc, reinterpret_cast<LPARAM>(&search));
  if (!search.found) {
    LOG(ERROR) << "StartCloseHDR get monitor position failed for monitorId: " << idText;
    return false;
  }
  DisplayPaths config;
  if (!QueryDisplayPaths(QDC_ALL_PATHS, config)) return false;

  // The first active path of that source that answers both questions settles
  // it: a mirrored display goes by the first of its targets.
  for (const auto& path : config.paths) {
    if (!(path.flags & DISPLAYCONFIG_PATH_ACTIVE) || !SourceStandsAt(config, path, search.x, search.y)) continue;
    auto name = TargetRequest<DISPLAYCONFIG_TARGET_DEVICE_NAME>(DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME, path);
    LONG result = DisplayConfigGetDeviceInfo(&name.header);
    if (result != ERROR_SUCCESS) {
      LOG(ERROR) << "StartCloseHDR DisplayConfigGetDeviceInfo failed, error code: " << result;
      continue;
    }
    auto color =
        TargetRequest<DISPLAYCONFIG_GET_ADVANCED_COLOR_INFO>(DISPLAYCONFIG_DEVICE_INFO_GET_ADVANCED_COLOR_INFO, path);
    result = DisplayConfigGetDeviceInfo(&color.header);
    if (result != ERROR_SUCCESS) {
      LOG(ERROR) << "StartCloseHDR DisplayConfigGetDeviceInfo for advanced color failed, error code: " << result;
      continue;
    }
    const bool supported = color.advancedColorSupported;
    const bool enabled = color.advancedColorEnabled;
    if (enable && supported && !enabled) return SendAdvancedColorState(path, true, idText);
    // A display without advanced colour counts as on: nothing can be sent.
    if (enable) {
      LOG(INFO) << "StartCloseHDR HDR is already on for monitorId: " << idText;
      return true;
    }
    if (!enabled) {
      LOG(INFO) << "StartCloseHDR HDR is already off for monitorId: " << idText;
      return true;
    }
    return SendAdvancedColorState(path, false, idText);
  }
  return false;
}
