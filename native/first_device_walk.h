// The walk over attached adapters that takes each one's monitor device at
// index 0, active or not: the display a rotation, a primary change or a
// colour profile applies to; and the display monitor that shows such a
// device.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

struct FirstDevice {
  DISPLAY_DEVICEW adapter;  // the adapter output's record
  std::wstring monitorId;   // empty when the adapter has no monitor device
};

// Calls `visit` for each attached adapter in enumeration order until it
// answers false.
void WalkFirstDevices(const std::function<bool(const FirstDevice&)>& visit);
// The record of the first attached adapter whose index-0 monitor has `id`.
bool FindFirstDevice(const std::wstring& id, DISPLAY_DEVICEW& adapter);
// Whether the display monitor's monitor device at index 0 has `id`; `info`
// receives the display monitor's record on the way.
bool ShowsFirstDevice(HMONITOR monitor, const std::wstring& id, MONITORINFOEXW& info);
