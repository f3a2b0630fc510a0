// VCP features and the capabilities string through Windows' monitor-
// configuration API (standard MCCS), on the physical monitors of the display
// monitor that shows the monitor device.
#include <lowlevelmonitorconfigurationapi.h>

#include <array>
#include <cstring>

#include "field_text.h"
#include "monitors.h"
#include "physical_monitors.h"

namespace {

// The id the display-monitor walk looks for, and the display monitor that shows it; found stays
// null when no display monitor does.
struct MonitorHandleSearch {
  std::wstring id;
  HMONITOR found = nullptr;
};

// Tries each monitor device attached to one display monitor by index until EnumDisplayDevicesW
// fails. A display monitor whose info cannot be read is passed over, and returning FALSE stops
// EnumDisplayMonitors at the first match.
BOOL CALLBACK MonitorHandleEnumProc(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
  auto& search = *reinterpret_cast<MonitorHandleSearch*>(context);
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  for (DWORD i = 0;; ++i) {
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    if (!EnumDisplayDevicesW(info.szDevice, i, &device, 0)) return TRUE;
    // Only an active device counts, and its DeviceID must equal the id in full.
    if ((device.StateFlags & DISPLAY_DEVICE_ACTIVE) && FieldText(device.DeviceID) == search.id) {
      search.found = monitor;
      return FALSE;
    }
  }
}

// The display monitor that shows the active monitor device `id`; null when
// none does.
HMONITOR FindMonitorHandle(const std::wstring& id) {
  MonitorHandleSearch search{id};
  EnumDisplayMonitors(nullptr, nullptr, MonitorHandleEnumProc, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// MCCS codes are one byte, so the high bits are dropped: 0x110 becomes 0x10.
BYTE LowByte(std::uint32_t code) { return static_cast<BYTE>(code & 0xFF); }

constexpr std::size_t kCapabilitiesBufferSize = 16384;

}  // namespace

// Reads the feature from each physical monitor in turn, and value holds the last reading. The
// first failure sets the error text and stops the loop, so value may already hold an earlier
// monitor's reading when false comes back. With no physical monitors the result is true and value
// is left as passed in.
bool QLMMonitors::GetVCPForMonitor(HMONITOR monitor, BYTE code, DWORD& value) {
  std::lock_guard lock(mutex_);
  const PhysicalMonitors physical(monitor);
  if (!physical.Obtained()) {
    SetError(L"GetVCPForMonitor get physical monitor failed");
    return false;
  }
  for (const PHYSICAL_MONITOR& each : physical.All()) {
    MC_VCP_CODE_TYPE type = MC_MOMENTARY;
    DWORD current = 0;
    DWORD maximum = 0;
    if (GetVCPFeatureAndVCPFeatureReply(each.hPhysicalMonitor, code, &type, &current, &maximum)) {
      value = current;
      continue;
    }
    // GetLastError is read straight after the failed call, before SetError can run other calls.
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_FUNCTION)
      SetError(L"GetVCPForMonitor get vcp feature and vcp featrure reply failed, monitor may not support this feature");
    else if (error == ERROR_NOT_SUPPORTED)
      SetError(L"GetVCPForMonitor get vcp feature and vcp featrure reply not supported");
    else
      SetError(L"GetVCPForMonitor get vcp feature and vcp featrure reply failed, error code: " + std::to_wstring(error));
    return false;
  }
  return true;
}

// Unlike the read, a failed write does not stop the loop. Every physical monitor is tried, and
// false means at least one refused.
bool QLMMonitors::SetVCPForMonitor(HMONITOR monitor, BYTE code, DWORD value) {
  std::lock_guard lock(mutex_);
  const PhysicalMonitors physical(monitor);
  if (!physical.Obtained()) {
    SetError(L"SetVCPForMonitor get physical monitor failed");
    return false;
  }
  bool all = true;
  for (const PHYSICAL_MONITOR& each : physical.All()) {
    if (SetVCPFeature(each.hPhysicalMonitor, code, value)) continue;
    SetError(L"SetVCPForMonitor set vcp feature failed");
    all = false;
  }
  return all;
}

int QLMMonitors::GetVCPWindowsValue(const std::wstring& id, std::uint32_t code) {
  std::lock_guard lock(mutex_);
  ClearError();
  const HMONITOR monitor = FindMonitorHandle(id);
  if (!monitor) {
    SetError(L"GetVCPWindowsValue get monitor from display device failed:" + id);
    return -1;
  }
  DWORD value = 0;
  // The result is -1 when no display monitor shows the device or a read fails, and the error text
  // tells which.
  return GetVCPForMonitor(monitor, LowByte(code), value) ? static_cast<int>(value) : -1;
}

bool QLMMonitors::SetVCPWindowsValue(const std::wstring& id, std::uint32_t code, std::uint32_t value) {
  std::lock_guard lock(mutex_);
  ClearError();
  const HMONITOR monitor = FindMonitorHandle(id);
  if (!monitor) {
    SetError(L"SetVCPWindowsValue get monitor from display device failed:" + id);
    return false;
  }
  return SetVCPForMonitor(monitor, LowByte(code), value);
}

// Asks each physical monitor in turn for its capabilities string and returns the first one that
// answers. Each failure overwrites the error text, and empty comes back when none answers.
std::string QLMMonitors::GetWinAbility(const std::wstring& id) {
  std::lock_guard lock(mutex_);
  ClearError();
  const HMONITOR monitor = FindMonitorHandle(id);
  if (!monitor) {
    SetError(L"GetVCPCode get monitor from display device failed:" + id);
    return {};
  }
  const PhysicalMonitors physical(monitor);
  if (!physical.Obtained()) {
    SetError(L"GetVCPCode get physical monitor failed");
    return {};
  }
  std::array<char, kCapabilitiesBufferSize> buffer;
  for (const PHYSICAL_MONITOR& each : physical.All()) {
    // The buffer is zeroed before each try, so strnlen finds the end of this reply and no bytes
    // left over from an earlier attempt.
    buffer.fill('\0');
    if (CapabilitiesRequestAndCapabilitiesReply(each.hPhysicalMonitor, buffer.data(), kCapabilitiesBufferSize))
      // A reply that fills the whole buffer has no NUL of its own.
      return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
    SetError(L"GetVCPCode capabilities request failed:" + std::to_wstring(GetLastError()));
  }
  return {};
}
