// The size and refresh rate of the signal an adapter output sends, from the
// active paths of the display configuration.
#include <windows.h>

#include <climits>
#include <vector>

#include "display_paths.h"
#include "field_text.h"
#include "logging.h"
#include "monitors.h"

namespace {

// Rounded to the nearest whole number; 0 for a fraction without a denominator.
int RefreshRate(const DISPLAYCONFIG_RATIONAL& vsync) {
  // A zero denominator would divide by zero, so the rate is reported as 0.
  if (vsync.Denominator == 0) return 0;
  // Rounds half up by adding half the denominator: 59940/1000 gives (119880 + 1000) / 2000 = 60.
  // The 64-bit products cannot overflow for 32-bit fields.
  const unsigned long long rounded =
      (2ULL * vsync.Numerator + vsync.Denominator) / (2ULL * vsync.Denominator);
  // Clamped so the conversion to int cannot overflow.
  return rounded > INT_MAX ? INT_MAX : static_cast<int>(rounded);
}

// The source mode only gates the search: the target returned depends solely on the path's target
// id and adapter. Missing either mode gives nullptr.
const DISPLAYCONFIG_MODE_INFO* TargetModeOf(const DISPLAYCONFIG_PATH_INFO& path,
                                            const std::vector<DISPLAYCONFIG_MODE_INFO>& modes) {
  for (const auto& source : modes) {
    if (source.infoType != DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE || source.id != path.sourceInfo.id ||
        !SameAdapter(source.adapterId, path.sourceInfo.adapterId))
      continue;
    for (const auto& target : modes)
      if (target.infoType == DISPLAYCONFIG_MODE_INFO_TYPE_TARGET && target.id == path.targetInfo.id &&
          SameAdapter(target.adapterId, path.targetInfo.adapterId))
        return &target;
  }
  return nullptr;
}

}  // namespace

// Takes the first active path whose source GDI name equals adapterName and that has a target mode.
// A failing name query ends the whole call with false. The outputs are written only when true is
// returned.
bool QLMMonitors::GetActiveSignalResolution(const std::wstring& adapterName, int& width, int& height,
                                            int& refreshRate) {
  DisplayPaths config;
  if (!QueryDisplayPaths(QDC_ONLY_ACTIVE_PATHS, config)) return false;
  for (const auto& path : config.paths) {
    // Skips any returned path without the active flag set.
    if (!(path.flags & DISPLAYCONFIG_PATH_ACTIVE)) continue;
    auto source = DeviceRequest<DISPLAYCONFIG_SOURCE_DEVICE_NAME>(DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME,
                                                                 path.sourceInfo.adapterId, path.sourceInfo.id);
    const LONG result = DisplayConfigGetDeviceInfo(&source.header);
    if (result != ERROR_SUCCESS) {
      LOG(ERROR) << "DisplayConfigGetDeviceInfo for source failed, error code: " << result;
      return false;
    }
    if (adapterName != FieldText(source.viewGdiDeviceName)) continue;
    if (const auto* target = TargetModeOf(path, config.modes)) {
      const auto& signal = target->targetMode.targetVideoSignalInfo;
      width = static_cast<int>(signal.activeSize.cx);
      height = static_cast<int>(signal.activeSize.cy);
      refreshRate = RefreshRate(signal.vSyncFreq);
      return true;
    }
  }
  return false;
}
