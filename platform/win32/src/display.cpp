// Display devices and the display configuration, read from the simulated
// PC's display tree. Enumeration lists the outputs of all adapters in order;
// the configuration has one path per active monitor on an output that is on
// the desktop, a source mode per output in use and a target mode per path,
// and on request the inactive paths after them. A target's advanced colour
// (HDR) is the monitor's, and a change of it outlasts the process.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "desktop_layout.h"
#include "layer.h"
#include "sim/displays.h"
#include "sim/world.h"

namespace {

// Writes UTF-8 text into a fixed WCHAR field. N comes from the array type, so callers never pass a
// length.
template <std::size_t N>
void CopyText(WCHAR (&field)[N], std::string_view utf8) {
  winapi::CopyCut<WCHAR>(winapi::Widen(utf8), field, N);
}

// Maps the sim id's low and high halves to LowPart and HighPart, in that order.
LUID ToLuid(const sim::Luid& luid) { return LUID{luid.low, luid.high}; }

// Two adapter ids are equal only when both halves agree. Requests are matched to simulated
// adapters this way.
bool operator==(const LUID& a, const LUID& b) { return a.LowPart == b.LowPart && a.HighPart == b.HighPart; }

// Every simulated monitor is connected the same way.
constexpr auto kOutputTechnology = DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EXTERNAL;

// The two arrays QueryDisplayConfig hands back. Paths refer to modes by their index in `modes`, so
// the order of pushes fixes those indices.
struct DisplayConfig {
  std::vector<DISPLAYCONFIG_PATH_INFO> paths;
  std::vector<DISPLAYCONFIG_MODE_INFO> modes;
};

// The output's place on the desktop, as its display settings left it.
DISPLAYCONFIG_MODE_INFO SourceMode(const sim::Adapter& adapter, const sim::Output& output) {
  DISPLAYCONFIG_MODE_INFO mode{};
  mode.infoType = DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE;
  // The mode's id is the source id, the same one the path's sourceInfo carries.
  mode.id = output.sourceId;
  mode.adapterId = ToLuid(adapter.luid);
  mode.sourceMode.width = output.desktop.width;
  mode.sourceMode.height = output.desktop.height;
  mode.sourceMode.pixelFormat = DISPLAYCONFIG_PIXELFORMAT_32BPP;
  mode.sourceMode.position = POINTL{output.desktop.x, output.desktop.y};
  return mode;
}

// The active and total sizes are both the signal size. The refresh uses the same numerator and
// denominator the path's refreshRate carries.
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

// Builds the active path for one monitor on one output. Both ends carry the adapter's LUID, and
// the source side points at `sourceMode`. The target mode index starts invalid, and ActiveConfig
// fills it in when the monitor lists a target mode.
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
  path.targetInfo.outputTechnology = kOutputTechnology;
  // Orientations 0 to 3 map onto the consecutive rotations from IDENTITY by offset. For example,
  // orientation 1 gives DISPLAYCONFIG_ROTATION_ROTATE90.
  path.targetInfo.rotation = static_cast<DISPLAYCONFIG_ROTATION>(DISPLAYCONFIG_ROTATION_IDENTITY + output.desktop.orientation);
  path.targetInfo.scaling = DISPLAYCONFIG_SCALING_IDENTITY;
  path.targetInfo.refreshRate = {monitor.signal.vsyncNumerator, monitor.signal.vsyncDenominator};
  path.targetInfo.scanLineOrdering = DISPLAYCONFIG_SCANLINE_ORDERING_PROGRESSIVE;
  path.targetInfo.targetAvailable = TRUE;
  path.targetInfo.statusFlags = DISPLAYCONFIG_TARGET_IN_USE;
  return path;
}

// Each desktop source adds its source mode first. Then each active monitor on it adds a path, and
// a target mode if it lists one. Example: one output with two active monitors, where only the
// first lists a target mode, gives modes [source, target] and two paths. Both paths have source
// index 0; the first has target index 1 and the second the invalid index.
DisplayConfig ActiveConfig(const std::vector<sim::Adapter>& adapters) {
  DisplayConfig config;
  for (const auto& [adapter, output, area] : winapi::DesktopSources(adapters)) {
    // The index is taken before the push, so it is the position where the source mode lands.
    const UINT32 sourceMode = static_cast<UINT32>(config.modes.size());
    config.modes.push_back(SourceMode(*adapter, *output));
    for (const auto& monitor : output->monitors) {
      // An inactive monitor gets no path here, even when its output is on the desktop. With
      // QDC_ALL_PATHS, AddInactivePaths offers it instead.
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

// The target's adapter is not compared. Every path built here carries the same LUID at both ends.
bool IsActivePath(const DisplayConfig& config, const LUID& adapter, UINT32 sourceId, UINT32 targetId) {
  return std::ranges::any_of(config.paths, [&](const DISPLAYCONFIG_PATH_INFO& path) {
    return path.sourceInfo.adapterId == adapter && path.sourceInfo.id == sourceId && path.targetInfo.id == targetId;
  });
}

// As Windows offers them to be turned on: on each adapter, every pairing of
// one of its sources with one of its connected monitors that no active path
// makes, without modes.
void AddInactivePaths(const std::vector<sim::Adapter>& adapters, DisplayConfig& config) {
  // Each source of an adapter is paired with each attached monitor on any output of that same
  // adapter, never across adapters. Example: sources s0 and s1 with monitors t0 and t1, active as
  // (s0,t0) and (s1,t1), add (s0,t1) and (s1,t0). These paths come after all active ones, so
  // indices in the active part stay as they were.
  for (const auto& adapter : adapters)
    for (const auto& source : adapter.outputs)
      for (const auto& output : adapter.outputs)
        for (const auto& monitor : output.monitors) {
          if (!monitor.attached || IsActivePath(config, ToLuid(adapter.luid), source.sourceId, monitor.targetId))
            continue;
          // Built with an invalid source mode index. The active flags, statuses, rotation and
          // refresh are then cleared, since an inactive path has no mode or timing.
          DISPLAYCONFIG_PATH_INFO path = Path(adapter, source, monitor, DISPLAYCONFIG_PATH_MODE_IDX_INVALID);
          path.flags = 0;
          path.sourceInfo.statusFlags = 0;
          path.targetInfo.statusFlags = 0;
          path.targetInfo.rotation = DISPLAYCONFIG_ROTATION_IDENTITY;
          path.targetInfo.refreshRate = {0, 0};
          config.paths.push_back(path);
        }
}

// Only the two kinds of path list are simulated.
bool IsSimulatedQuery(UINT32 flags) { return flags == QDC_ONLY_ACTIVE_PATHS || flags == QDC_ALL_PATHS; }

// Rebuilt from the current displays on every call.
DisplayConfig ConfigFor(UINT32 flags) {
  const auto adapters = sim::Displays::Get().Adapters();
  DisplayConfig config = ActiveConfig(adapters);
  // With QDC_ONLY_ACTIVE_PATHS, the config stays as ActiveConfig built it.
  if (flags == QDC_ALL_PATHS) AddInactivePaths(adapters, config);
  return config;
}

// The connected monitor a device request names by adapter and target id.
template <typename Adapters>
auto* TargetOf(Adapters& adapters, const DISPLAYCONFIG_DEVICE_INFO_HEADER& request) {
  // A null of the same pointer type the loop returns. Const adapters give a const monitor pointer;
  // mutable adapters give a mutable one, which SetAdvancedColorState needs.
  decltype(&adapters.front().outputs.front().monitors.front()) none = nullptr;
  for (auto& adapter : adapters) {
    if (!(ToLuid(adapter.luid) == request.adapterId)) continue;
    for (auto& output : adapter.outputs)
      for (auto& monitor : output.monitors)
        if (monitor.attached && monitor.targetId == request.id) return &monitor;
  }
  return none;
}

// A device request whose record is a `Record`: one of another size is
// refused, a fault at `point` answers its error, else `answer` does.
template <typename Record>
LONG Answered(DISPLAYCONFIG_DEVICE_INFO_HEADER* request, std::string_view point, LONG (*answer)(Record&)) {
  // The size is checked before any fault, so a wrongly sized record is refused even when a fault
  // is set at `point`. Only a record of matching size is then cast, with the header as its first
  // member.
  if (request->size != sizeof(Record)) return ERROR_INVALID_PARAMETER;
  if (auto error = winapi::InjectedError(point)) return static_cast<LONG>(*error);
  return answer(*reinterpret_cast<Record*>(request));
}

// The record emptied behind its header, as Windows answers it.
template <typename Record>
void ClearBehindHeader(Record& record) {
  // The header is saved and put back, so the caller's type, size, adapter and id survive the reset
  // that zeroes every other field.
  const DISPLAYCONFIG_DEVICE_INFO_HEADER header = record.header;
  record = Record{};
  record.header = header;
}

// The display name of an EDID's monitor-name descriptor; empty without one.
std::string EdidMonitorName(const std::vector<std::uint8_t>& edid) {
  // Descriptors are 18-byte blocks starting at byte 54. The bound of 126 stops after four of them,
  // at 54, 72, 90 and 108. An EDID shorter than 72 bytes has none to read.
  for (std::size_t at = 54; at + 18 <= std::min<std::size_t>(edid.size(), 126); at += 18) {
    // A display descriptor starts with two zero bytes, and byte 3 is its tag. 0xFC marks the
    // monitor-name descriptor.
    if (edid[at] != 0 || edid[at + 1] != 0 || edid[at + 3] != 0xFC) continue;
    // The name is bytes 5 to 17, thirteen bytes, ended by a newline when shorter. A name that
    // fills all thirteen has no newline and is kept whole.
    std::string name(edid.begin() + static_cast<std::ptrdiff_t>(at + 5), edid.begin() + static_cast<std::ptrdiff_t>(at + 18));
    return name.substr(0, name.find('\n'));
  }
  return {};
}

// A fault at "display.device_info." + the output's GDI name spoils the
// request for that source alone.
LONG SourceName(DISPLAYCONFIG_SOURCE_DEVICE_NAME& name) {
  // Unlike the target requests, this record is not cleared. Only viewGdiDeviceName is written.
  for (const auto& adapter : sim::Displays::Get().Adapters()) {
    if (!(ToLuid(adapter.luid) == name.header.adapterId)) continue;
    for (const auto& output : adapter.outputs) {
      if (output.sourceId != name.header.id) continue;
      // The fault point is checked only after the output is found, so an unknown source still
      // answers ERROR_INVALID_PARAMETER.
      if (auto error = winapi::InjectedError("display.device_info." + output.gdiName)) return static_cast<LONG>(*error);
      CopyText(name.viewGdiDeviceName, output.gdiName);
      return ERROR_SUCCESS;
    }
  }
  return ERROR_INVALID_PARAMETER;
}

LONG TargetName(DISPLAYCONFIG_TARGET_DEVICE_NAME& name) {
  const auto adapters = sim::Displays::Get().Adapters();
  const sim::Monitor* monitor = TargetOf(adapters, name.header);
  if (!monitor) return ERROR_INVALID_PARAMETER;
  // The record is cleared only after the monitor is found, so a refused request leaves the
  // caller's record as it was.
  ClearBehindHeader(name);
  name.outputTechnology = kOutputTechnology;
  // The friendly name comes only from the EDID of the DDC monitor behind the link. With no link,
  // no DDC monitor or no name descriptor, the name is empty and friendlyNameFromEdid stays 0.
  const sim::DdcMonitor* side = monitor->link ? monitor->link->Monitor() : nullptr;
  const std::string edidName = side ? EdidMonitorName(side->Edid()) : std::string();
  name.flags.friendlyNameFromEdid = edidName.empty() ? 0 : 1;
  CopyText(name.monitorFriendlyDeviceName, edidName);
  return ERROR_SUCCESS;
}

LONG AdvancedColorInfo(DISPLAYCONFIG_GET_ADVANCED_COLOR_INFO& info) {
  const auto adapters = sim::Displays::Get().Adapters();
  const sim::Monitor* monitor = TargetOf(adapters, info.header);
  if (!monitor) return ERROR_INVALID_PARAMETER;
  ClearBehindHeader(info);
  info.advancedColorSupported = monitor->hdrSupported ? 1 : 0;
  info.advancedColorEnabled = monitor->hdrEnabled ? 1 : 0;
  info.colorEncoding = DISPLAYCONFIG_COLOR_ENCODING_RGB;
  // 10 bits per channel while advanced colour is on, 8 otherwise, whatever the monitor supports.
  info.bitsPerColorChannel = monitor->hdrEnabled ? 10 : 8;
  return ERROR_SUCCESS;
}

std::string Hex(std::uint32_t value) {
  // "0x", at most eight hex digits and the terminator take 11 of the 16 chars.
  char text[16];
  std::snprintf(text, sizeof(text), "0x%X", value);
  return text;
}

// Recorded as a call that reached the display; a display without advanced
// colour refuses it.
LONG SetAdvancedColorState(DISPLAYCONFIG_SET_ADVANCED_COLOR_STATE& state) {
  const DISPLAYCONFIG_DEVICE_INFO_HEADER& request = state.header;
  const bool enable = state.enableAdvancedColor != 0;
  LONG result = ERROR_SUCCESS;
  // The lookup and the write happen inside Change, on the same adapters. `result` carries the
  // outcome out of the callback.
  sim::Displays::Get().Change([&](std::vector<sim::Adapter>& adapters) {
    sim::Monitor* monitor = TargetOf(adapters, request);
    if (!monitor) {
      result = ERROR_INVALID_PARAMETER;
      return;
    }
    // Recorded before the support check, so a refused call to a display without advanced colour
    // still appears in the record. An unknown target is never recorded. The adapter appears by its
    // LowPart only.
    sim::World::Get().TheRecorder().Record("display", "set_advanced_color",
                                           "adapter " + Hex(request.adapterId.LowPart) + " target " +
                                               Hex(request.id) + " enable " + (enable ? "1" : "0"));
    if (!monitor->hdrSupported) {
      result = ERROR_NOT_SUPPORTED;
      return;
    }
    // Setting the state the monitor already has succeeds and changes nothing.
    monitor->hdrEnabled = enable;
  });
  return result;
}

}  // namespace

// With a null device, `index` counts the outputs of all adapters in order. With a device name,
// `index` picks a monitor on the output of that name.
extern "C" BOOL WINAPI EnumDisplayDevicesW(LPCWSTR device, DWORD index, PDISPLAY_DEVICEW out, DWORD flags) {
  if (!out || out->cb < sizeof(DISPLAY_DEVICEW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (flags & EDD_GET_DEVICE_INTERFACE_NAME) {  // device interface paths are not simulated
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // The record is zeroed with cb kept, so fields this call does not fill come back empty.
  const DWORD cb = out->cb;
  *out = DISPLAY_DEVICEW{};
  out->cb = cb;

  DWORD position = 0;
  for (const auto& adapter : sim::Displays::Get().Adapters()) {
    for (const auto& output : adapter.outputs) {
      if (!device) {
        // `position` counts every output across adapters. For example, with two outputs on the
        // first adapter, index 2 is the first output of the second adapter.
        if (position++ != index) continue;
        CopyText(out->DeviceName, output.gdiName);
        CopyText(out->DeviceString, adapter.description);
        CopyText(out->DeviceID, adapter.deviceId);
        out->StateFlags = (output.attachedToDesktop ? DISPLAY_DEVICE_ATTACHED_TO_DESKTOP : 0) |
                          (output.primary ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
        return TRUE;
      }
      // The device name matches an output's GDI name without regard to case.
      if (!winapi::SameIgnoringCase(device, winapi::Widen(output.gdiName))) continue;
      // An index past the output's last monitor answers FALSE without setting a last error.
      if (index >= output.monitors.size()) return FALSE;
      const sim::Monitor& monitor = output.monitors[index];
      // For example, index 1 gives the output's GDI name followed by "\Monitor1".
      CopyText(out->DeviceName, output.gdiName + "\\Monitor" + std::to_string(index));
      CopyText(out->DeviceString, monitor.name);
      CopyText(out->DeviceID, monitor.deviceId);
      out->StateFlags = (monitor.active ? DISPLAY_DEVICE_ACTIVE : 0) | (monitor.attached ? DISPLAY_DEVICE_ATTACHED : 0);
      return TRUE;
    }
  }
  // An index past the last output, or a device name that matches no output, also ends here with no
  // last error set.
  return FALSE;
}

// Builds the same configuration QueryDisplayConfig would build for these flags and reports its
// counts. If the displays change between the two calls, the query can answer
// ERROR_INSUFFICIENT_BUFFER.
extern "C" LONG WINAPI GetDisplayConfigBufferSizes(UINT32 flags, UINT32* numPaths, UINT32* numModes) {
  if (!numPaths || !numModes) return ERROR_INVALID_PARAMETER;
  if (!IsSimulatedQuery(flags)) return ERROR_NOT_SUPPORTED;
  if (auto error = winapi::InjectedError("display.buffer_sizes")) return static_cast<LONG>(*error);
  const DisplayConfig config = ConfigFor(flags);
  *numPaths = static_cast<UINT32>(config.paths.size());
  *numModes = static_cast<UINT32>(config.modes.size());
  return ERROR_SUCCESS;
}

extern "C" LONG WINAPI QueryDisplayConfig(UINT32 flags, UINT32* numPaths, DISPLAYCONFIG_PATH_INFO* paths,
                                          UINT32* numModes, DISPLAYCONFIG_MODE_INFO* modes,
                                          DISPLAYCONFIG_TOPOLOGY_ID* topology) {
  // All four buffer pointers are required, and any topology pointer is refused.
  if (!numPaths || !numModes || !paths || !modes || topology) return ERROR_INVALID_PARAMETER;
  if (!IsSimulatedQuery(flags)) return ERROR_NOT_SUPPORTED;
  if (auto error = winapi::InjectedError("display.query_config")) return static_cast<LONG>(*error);
  const DisplayConfig config = ConfigFor(flags);
  // Nothing is copied unless both buffers are large enough. On success, the counts are set to what
  // was written.
  if (*numPaths < config.paths.size() || *numModes < config.modes.size()) return ERROR_INSUFFICIENT_BUFFER;
  std::ranges::copy(config.paths, paths);
  std::ranges::copy(config.modes, modes);
  *numPaths = static_cast<UINT32>(config.paths.size());
  *numModes = static_cast<UINT32>(config.modes.size());
  return ERROR_SUCCESS;
}

// Of the device queries the source and target names and the advanced colour
// are simulated, of the settings the advanced colour.
extern "C" LONG WINAPI DisplayConfigGetDeviceInfo(DISPLAYCONFIG_DEVICE_INFO_HEADER* request) {
  if (!request) return ERROR_INVALID_PARAMETER;
  switch (request->type) {
    case DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME:
      // This point is also the prefix of the per-output points in SourceName. A fault here spoils
      // every source name request, while a fault at the longer point spoils only that output's.
      return Answered(request, "display.device_info", SourceName);
    case DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME:
      return Answered(request, "display.target_name", TargetName);
    case DISPLAYCONFIG_DEVICE_INFO_GET_ADVANCED_COLOR_INFO:
      return Answered(request, "display.advanced_color", AdvancedColorInfo);
    default:
      return ERROR_NOT_SUPPORTED;
  }
}

extern "C" LONG WINAPI DisplayConfigSetDeviceInfo(DISPLAYCONFIG_DEVICE_INFO_HEADER* request) {
  if (!request) return ERROR_INVALID_PARAMETER;
  // Any other type is refused before its size is checked.
  if (request->type != DISPLAYCONFIG_DEVICE_INFO_SET_ADVANCED_COLOR_STATE) return ERROR_NOT_SUPPORTED;
  return Answered(request, "display.set_advanced_color", SetAdvancedColorState);
}
