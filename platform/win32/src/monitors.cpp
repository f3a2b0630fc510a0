// The display monitors: one per display source on the desktop, its
// rectangle where the desktop layout puts it, its work area without the
// taskbar along the bottom of the primary.
#include <windows.h>

#include <algorithm>

#include "desktop_layout.h"
#include "layer.h"
#include "sim/desktop.h"

namespace {

using winapi::Fail;

// Handles are this value plus the area's index in MonitorAreas, so the second area is 0x10002. The
// areas are rebuilt from the current layout on every call, so a handle names whatever area holds
// that index at the time.
constexpr std::uintptr_t kFirstMonitor = 0x10001;

struct MonitorArea {
  RECT monitor;
  RECT work;
  bool primary;
  std::wstring device;
};

std::vector<MonitorArea> MonitorAreas() {
  const auto adapters = sim::Displays::Get().Adapters();
  const LONG taskbar = sim::Desktop::Get().TaskbarHeight();
  std::vector<MonitorArea> areas;
  for (const auto& source : winapi::DesktopSources(adapters)) {
    const RECT monitor = source.area;
    RECT work = monitor;
    // Only the primary loses the taskbar, and only from its bottom edge. The max keeps bottom from
    // rising above top: a 100-pixel-tall primary with a 150-pixel taskbar gets an empty work area,
    // with bottom equal to top.
    if (source.output->primary) work.bottom = std::max(work.top, work.bottom - taskbar);
    areas.push_back({monitor, work, source.output->primary, winapi::Widen(source.output->gdiName)});
  }
  return areas;
}

}  // namespace

extern "C" BOOL WINAPI EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC enumProc, LPARAM parameter) {
  if (dc || clip || !enumProc) return Fail(ERROR_INVALID_PARAMETER, FALSE);  // only the whole virtual screen
  const auto areas = MonitorAreas();
  for (std::size_t i = 0; i < areas.size(); ++i) {
    RECT rect = areas[i].monitor;
    // The callback gets no device context. When it answers FALSE the loop stops, yet the call
    // still returns TRUE.
    if (!enumProc(reinterpret_cast<HMONITOR>(kFirstMonitor + i), nullptr, &rect, parameter)) break;
  }
  return TRUE;
}

extern "C" BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW)))
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const auto areas = MonitorAreas();
  // The subtraction is unsigned, so a handle below kFirstMonitor wraps to a huge index; the next
  // line rejects it by comparing the raw value first.
  const std::uintptr_t index = reinterpret_cast<std::uintptr_t>(monitor) - kFirstMonitor;
  if (reinterpret_cast<std::uintptr_t>(monitor) < kFirstMonitor || index >= areas.size())
    return Fail(ERROR_INVALID_MONITOR_HANDLE, FALSE);
  const MonitorArea& area = areas[index];
  info->rcMonitor = area.monitor;
  info->rcWork = area.work;
  info->dwFlags = area.primary ? MONITORINFOF_PRIMARY : 0;
  // The device name is written only for the extended size, cut to CCHDEVICENAME characters.
  if (info->cbSize == sizeof(MONITORINFOEXW)) {
    winapi::CopyCut<WCHAR>(area.device, reinterpret_cast<LPMONITORINFOEXW>(info)->szDevice, CCHDEVICENAME);
  }
  return TRUE;
}
