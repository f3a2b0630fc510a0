/*
 * Lists the present monitor-class devices through SetupAPI and keeps one shared copy of such a
 * list under a mutex. ListMonitorDeviceNames builds a fresh list on each call; the snapshot
 * functions only store the list they are given and return copies of it.
 */
#include "monitor_devices.h"

#include <windows.h>
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>

#include <iostream>
#include <mutex>

#include "library_globals.h"

namespace {

std::mutex g_snapshotMutex;
// Every read and write of this list goes through g_snapshotMutex, so a reader always gets a whole
// list.
std::vector<std::wstring>& g_snapshot = NewLibraryGlobal<std::vector<std::wstring>>();

constexpr DWORD kHardwareIdBytes = 1024;
constexpr DWORD kFriendlyNameBytes = 512;

}  // namespace

std::vector<std::wstring> ListMonitorDeviceNames() {
  HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_MONITOR, nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) {
    std::wcout << L"SetupDiGetClassDevs failed." << std::endl;
    return {};
  }
  std::vector<std::wstring> names;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
    wchar_t hardwareId[kHardwareIdBytes / sizeof(wchar_t)] = {};
    // One wchar_t less than the buffer is offered, so the last character stays zero and the text
    // ends even when the property fills the space.
    if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_HARDWAREID, nullptr,
                                           reinterpret_cast<PBYTE>(hardwareId), sizeof hardwareId - sizeof(wchar_t),
                                           nullptr))
      continue;
    // Only the first string of the hardware-id multi-string is tested.
    if (!std::wstring_view(hardwareId).starts_with(L"MONITOR\\")) continue;
    wchar_t name[kFriendlyNameBytes / sizeof(wchar_t)] = {};
    if (SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, nullptr, reinterpret_cast<PBYTE>(name),
                                          sizeof name - sizeof(wchar_t), nullptr))
      names.emplace_back(name);
    else
      names.emplace_back(L"Unknown Monitor");
  }
  SetupDiDestroyDeviceInfoList(devices);
  return names;
}

std::vector<std::wstring> MonitorSnapshot() {
  std::lock_guard lock(g_snapshotMutex);
  return g_snapshot;
}

void SetMonitorSnapshot(std::vector<std::wstring> names) {
  std::lock_guard lock(g_snapshotMutex);
  g_snapshot = std::move(names);
}
