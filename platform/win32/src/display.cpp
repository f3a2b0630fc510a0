// Display devices and the display configuration, read from the simulated
// PC's display tree. Enumeration lists the outputs of all adapters in order;
// the configuration has one path per active monitor on an output that is on
// the desktop, a source mode per output in use and a target mode per path.
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "desktop_layout.h"
#include "layer.h"
#include "sim/displays.h"
#include "sim/world.h"

namespace {

template <std::size_t N>
void CopyText(WCHAR (&field)[N], std::string_view utf8) {
  const std::wstring wide = winapi::Widen(utf8);
  const std::size_t n = std::min(wide.size(), N - 1);
  std::copy_n(wide.begin(), n, field);
  field[n] = 0;
}

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return std::ranges::equal(a, b, [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

// A fault at `point` answers its effect as an error code: a decimal number,
// or ERROR_GEN_FAILURE for any other effect.
std::optional<LONG> InjectedError(std::string_view point) {
  const auto effect = sim::World::Get().TheFaults().Hit(point);
  if (!effect) return std::nullopt;
  LONG code = 0;
  const auto [end, ec] = std::from_chars(effect->data(), effect->data() + effect->size(), code);
  if (ec == std::errc() && end == effect->data() + effect->size()) return code;
  return ERROR_GEN_FAILURE;
}

LUID ToLuid(const sim::Luid& luid) { return LUID{luid.low, luid.high}; }

bool operator==(const LUID& a, const LUID& b) { return a.LowPart == b.LowPart && a.HighPart == b.HighPart; }

struct DisplayConfig {
  std::vector<DISPLAYCONFIG_PATH_INFO> paths;
  std::vector<DISPLAYCONFIG_MODE_INFO> modes;
};

DISPLAYCONFIG_MODE_INFO SourceMode(const sim::Adapter& adapter, const sim::Output& output,
                                   const sim::VideoSignal& signal, POINTL position) {
  DISPLAYCONFIG_MODE_INFO mode{};
  mode.infoType = DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE;
  mode.id = output.sourceId;
  mode.adapterId = ToLuid(adapter.luid);
  mode.sourceMode.width = signal.width;
  mode.sourceMode.height = signal.height;
  mode.sourceMode.pixelFormat = DISPLAYCONFIG_PIXELFORMAT_32BPP;
  mode.sourceMode.position = position;
  return mode;
}

DISPLAYCONFIG_MODE_INFO TargetMode(const sim::Adapter& adapter, const sim::Monitor& monitor) {
  DISPLAYCONFIG_MODE_INFO mode{};
  mode.infoType = DISPLAYCONFIG_MODE_INFO_TYPE_TARGET;
  mode.id = monitor.targetId;
  mode.adapterId = ToLuid(adapter.luid);
  auto& signal = mode.targetMode.targetVideoSignalInfo;
  signal.activeSize = {monitor.signal.width, monitor.signal.height};
  signal.totalSize = signal.activeSize;
  signal.vSyncFreq = {monitor.signal.vsyncNumerator, monitor.signal.vsyncDenominator};
  signal.scanLineOrdering = DISPLAYCONFIG_SCANLINE_ORDERING_PROGRESSIVE;
  return mode;
}

DISPLAYCONFIG_PATH_INFO Path(const sim::Adapter& adapter, const sim::Output& output, const sim::Monitor& monitor,
                             UINT32 sourceMode) {
  DISPLAYCONFIG_PATH_INFO path{};
  path.flags = DISPLAYCONFIG_PATH_ACTIVE;
  path.sourceInfo.adapterId = ToLuid(adapter.luid);
  path.sourceInfo.id = output.sourceId;
  path.sourceInfo.modeInfoIdx = sourceMode;
  path.sourceInfo.statusFlags = DISPLAYCONFIG_SOURCE_IN_USE;
  path.targetInfo.adapterId = ToLuid(adapter.luid);
  path.targetInfo.id = monitor.targetId;
  path.targetInfo.modeInfoIdx = DISPLAYCONFIG_PATH_MODE_IDX_INVALID;
  path.targetInfo.outputTechnology = DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EXTERNAL;
  path.targetInfo.rotation = DISPLAYCONFIG_ROTATION_IDENTITY;
  path.targetInfo.scaling = DISPLAYCONFIG_SCALING_IDENTITY;
  path.targetInfo.refreshRate = {monitor.signal.vsyncNumerator, monitor.signal.vsyncDenominator};
  path.targetInfo.scanLineOrdering = DISPLAYCONFIG_SCANLINE_ORDERING_PROGRESSIVE;
  path.targetInfo.targetAvailable = TRUE;
  path.targetInfo.statusFlags = DISPLAYCONFIG_TARGET_IN_USE;
  return path;
}

DisplayConfig ActiveConfig() {
  const auto adapters = sim::Displays::Get().Adapters();
  DisplayConfig config;
  for (const auto& [adapter, output, firstActive, position] : winapi::DesktopSources(adapters)) {
    const UINT32 sourceMode = static_cast<UINT32>(config.modes.size());
    config.modes.push_back(SourceMode(*adapter, *output, firstActive->signal, position));
    for (const auto& monitor : output->monitors) {
      if (!monitor.active) continue;
      DISPLAYCONFIG_PATH_INFO path = Path(*adapter, *output, monitor, sourceMode);
      if (monitor.listsTargetMode) {
        path.targetInfo.modeInfoIdx = static_cast<UINT32>(config.modes.size());
        config.modes.push_back(TargetMode(*adapter, monitor));
      }
      config.paths.push_back(path);
    }
  }
  return config;
}

}  // namespace

extern "C" BOOL WINAPI EnumDisplayDevicesW(LPCWSTR device, DWORD index, PDISPLAY_DEVICEW out, DWORD flags) {
  if (!out || out->cb < sizeof(DISPLAY_DEVICEW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (flags & EDD_GET_DEVICE_INTERFACE_NAME) {  // device interface paths are not simulated
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  const DWORD cb = out->cb;
  *out = DISPLAY_DEVICEW{};
  out->cb = cb;

  DWORD position = 0;
  for (const auto& adapter : sim::Displays::Get().Adapters()) {
    for (const auto& output : adapter.outputs) {
      if (!device) {
        if (position++ != index) continue;
        CopyText(out->DeviceName, output.gdiName);
        CopyText(out->DeviceString, adapter.description);
        CopyText(out->DeviceID, adapter.deviceId);
        out->StateFlags = (output.attachedToDesktop ? DISPLAY_DEVICE_ATTACHED_TO_DESKTOP : 0) |
                          (output.primary ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
        return TRUE;
      }
      if (!SameIgnoringCase(device, winapi::Widen(output.gdiName))) continue;
      if (index >= output.monitors.size()) return FALSE;
      const sim::Monitor& monitor = output.monitors[index];
      CopyText(out->DeviceName, output.gdiName + "\\Monitor" + std::to_string(index));
      CopyText(out->DeviceString, monitor.name);
      CopyText(out->DeviceID, monitor.deviceId);
      out->StateFlags = (monitor.active ? DISPLAY_DEVICE_ACTIVE : 0) | (monitor.attached ? DISPLAY_DEVICE_ATTACHED : 0);
      return TRUE;
    }
  }
  return FALSE;
}

// Only the active paths are simulated.
extern "C" LONG WINAPI GetDisplayConfigBufferSizes(UINT32 flags, UINT32* numPaths, UINT32* numModes) {
  if (!numPaths || !numModes) return ERROR_INVALID_PARAMETER;
  if (flags != QDC_ONLY_ACTIVE_PATHS) return ERROR_NOT_SUPPORTED;
  if (auto error = InjectedError("display.buffer_sizes")) return *error;
  const DisplayConfig config = ActiveConfig();
  *numPaths = static_cast<UINT32>(config.paths.size());
  *numModes = static_cast<UINT32>(config.modes.size());
  return ERROR_SUCCESS;
}

extern "C" LONG WINAPI QueryDisplayConfig(UINT32 flags, UINT32* numPaths, DISPLAYCONFIG_PATH_INFO* paths,
                                          UINT32* numModes, DISPLAYCONFIG_MODE_INFO* modes,
                                          DISPLAYCONFIG_TOPOLOGY_ID* topology) {
  if (!numPaths || !numModes || !paths || !modes || topology) return ERROR_INVALID_PARAMETER;
  if (flags != QDC_ONLY_ACTIVE_PATHS) return ERROR_NOT_SUPPORTED;
  if (auto error = InjectedError("display.query_config")) return *error;
  const DisplayConfig config = ActiveConfig();
  if (*numPaths < config.paths.size() || *numModes < config.modes.size()) return ERROR_INSUFFICIENT_BUFFER;
  std::ranges::copy(config.paths, paths);
  std::ranges::copy(config.modes, modes);
  *numPaths = static_cast<UINT32>(config.paths.size());
  *numModes = static_cast<UINT32>(config.modes.size());
  return ERROR_SUCCESS;
}

// Of the device queries only the source name is simulated.
extern "C" LONG WINAPI DisplayConfigGetDeviceInfo(DISPLAYCONFIG_DEVICE_INFO_HEADER* request) {
  if (!request) return ERROR_INVALID_PARAMETER;
  if (request->type != DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME) return ERROR_NOT_SUPPORTED;
  if (request->size != sizeof(DISPLAYCONFIG_SOURCE_DEVICE_NAME)) return ERROR_INVALID_PARAMETER;
  if (auto error = InjectedError("display.device_info")) return *error;
  for (const auto& adapter : sim::Displays::Get().Adapters()) {
    if (!(ToLuid(adapter.luid) == request->adapterId)) continue;
    for (const auto& output : adapter.outputs) {
      if (output.sourceId != request->id) continue;
      CopyText(reinterpret_cast<DISPLAYCONFIG_SOURCE_DEVICE_NAME*>(request)->viewGdiDeviceName, output.gdiName);
      return ERROR_SUCCESS;
    }
  }
  return ERROR_INVALID_PARAMETER;
}
