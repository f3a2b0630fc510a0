/*
 * Enumerates the GDI display adapters and, for each one attached to the desktop, the first active
 * monitor behind it, handing each place to a visitor that can stop the walk. GetGpuKind sorts
 * adapters by a case-folded search of their description.
 */
#include "monitor_walk.h"

#include <windows.h>

#include <cwctype>

#include "field_text.h"

std::wstring LowerCase(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

GpuKind GetGpuKind(const std::wstring& adapterDescription) {
  const std::wstring lower = LowerCase(adapterDescription);
  // The order decides: a description holding both "intel" and "amd" counts as Intel.
  if (lower.find(L"intel") != std::wstring::npos) return L"intel";
  if (lower.find(L"amd") != std::wstring::npos) return L"amd";
  if (lower.find(L"nvidia") != std::wstring::npos) return L"nvidia";
  return L"unknown";
}

void WalkMonitors(const std::function<bool(const MonitorLocation&)>& visit) {
  std::wstring previousDescription;
  int outputIndex = 0;
  for (DWORD i = 0;; ++i) {
    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof(adapter);
    if (!EnumDisplayDevicesW(nullptr, i, &adapter, 0)) return;
    const std::wstring description = FieldText(adapter.DeviceString);
    // Consecutive adapters with the same description count as outputs of one card: descriptions A,
    // A, B give 0, 1, 0. This runs before the attached test, so detached outputs still count.
    outputIndex = i > 0 && description == previousDescription ? outputIndex + 1 : 0;
    previousDescription = description;
    if (!(adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;

    DISPLAY_DEVICEW chosen{};
    DWORD j = 0;
    for (;; ++j) {
      DISPLAY_DEVICEW monitor{};
      monitor.cb = sizeof(monitor);
      if (!EnumDisplayDevicesW(adapter.DeviceName, j, &monitor, 0)) break;
      if (monitor.StateFlags & DISPLAY_DEVICE_ACTIVE) {
        chosen = monitor;
        break;
      }
    }

    MonitorLocation location;
    location.adapterName = FieldText(adapter.DeviceName);
    location.adapterDescription = description;
    location.monitorId = FieldText(chosen.DeviceID);
    location.monitorDescription = FieldText(chosen.DeviceString);
    location.adapterIndex = static_cast<int>(i);
    location.outputIndex = outputIndex;
    location.monitorIndex = static_cast<int>(j);
    location.gpuKind = GetGpuKind(location.adapterDescription);
    if (!visit(location)) return;
  }
}
