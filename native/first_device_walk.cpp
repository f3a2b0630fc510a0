/*
 * Matches displays by the device id of each attached adapter's index-0 monitor device.
 * FindFirstDevice runs WalkFirstDevices and stops it at the first match. ShowsFirstDevice makes
 * the same test starting from a display monitor, going through its device name.
 */
#include "first_device_walk.h"

#include "field_text.h"

void WalkFirstDevices(const std::function<bool(const FirstDevice&)>& visit) {
  for (DWORD i = 0;; ++i) {
    FirstDevice device{};
    device.adapter.cb = sizeof(device.adapter);
    if (!EnumDisplayDevicesW(nullptr, i, &device.adapter, 0)) return;
    if (!(device.adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;
    DISPLAY_DEVICEW monitor{};
    monitor.cb = sizeof(monitor);
    if (EnumDisplayDevicesW(device.adapter.DeviceName, 0, &monitor, 0))
      device.monitorId = FieldText(monitor.DeviceID);
    if (!visit(device)) return;
  }
}

bool FindFirstDevice(const std::wstring& id, DISPLAY_DEVICEW& adapter) {
  bool found = false;
  WalkFirstDevices([&](const FirstDevice& device) {
    if (device.monitorId != id) return true;
    adapter = device.adapter;
    found = true;
    return false;
  });
  return found;
}

bool ShowsFirstDevice(HMONITOR monitor, const std::wstring& id, MONITORINFOEXW& info) {
  info = MONITORINFOEXW{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) return false;
  DISPLAY_DEVICEW device{};
  device.cb = sizeof(device);
  if (!EnumDisplayDevicesW(info.szDevice, 0, &device, 0)) return false;
  return FieldText(device.DeviceID) == id;
}
