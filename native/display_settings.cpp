// Resolutions, rotation and the primary display through the Windows display
// settings. Every change goes to the registry, so it outlasts the process.
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <map>
#include <set>
#include <vector>

#include "field_text.h"
#include "first_device_walk.h"
#include "monitors.h"

namespace {

// Starts from an empty DEVMODEW with dmSize set, as EnumDisplaySettingsW requires, and asks for
// ENUM_CURRENT_SETTINGS, the mode the device runs now; false when none can be read.
bool CurrentMode(const WCHAR* deviceName, DEVMODEW& mode) {
  mode = DEVMODEW{};
  mode.dmSize = sizeof(DEVMODEW);
  return EnumDisplaySettingsW(deviceName, ENUM_CURRENT_SETTINGS, &mode);
}

// As the standard string-to-integer conversion reads a number.
bool ReadInt(const std::wstring& text, int& value) {
  // Leading blanks and a sign are accepted and reading stops at the first non-digit, so "1080*60"
  // reads as 1080 and " 720" as 720.
  const wchar_t* begin = text.c_str();
  wchar_t* end = nullptr;
  // errno is cleared first so that only this call's overflow counts; ERANGE marks a number beyond
  // long long, and the bound check then narrows to int, so "3000000000" fails.
  errno = 0;
  const long long number = std::wcstoll(begin, &end, 10);
  if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
  value = static_cast<int>(number);
  return true;
}

// Names of DISP_CHANGE failure codes for the standard error stream; null for any other code, which
// the caller prints as a number.
const char* ChangeFailureText(LONG result) {
  switch (result) {
    case DISP_CHANGE_RESTART: return "Restart required";
    case DISP_CHANGE_FAILED: return "Failed";
    case DISP_CHANGE_BADMODE: return "Bad mode";
    case DISP_CHANGE_NOTUPDATED: return "Not updated";
    case DISP_CHANGE_BADFLAGS: return "Bad flags";
    case DISP_CHANGE_BADPARAM: return "Bad param";
    default: return nullptr;
  }
}

// A device and the mode to store for it, in the order SetMainMonitor stores them, the new primary
// first.
struct PositionedMode {
  DISPLAY_DEVICEW device;
  DEVMODEW mode;
};

// Stores each display's mode as read before the change, with CDS_NORESET so nothing is applied
// now; the primary's call comes last and carries CDS_SET_PRIMARY. Every device needs an entry in
// modes, since at() throws on a missing key.
void RestoreStored(const std::map<std::wstring, DISPLAY_DEVICEW>& devices,
                   std::map<std::wstring, DEVMODEW>& modes, const std::wstring& primaryId) {
  for (const auto& [monitorId, device] : devices)
    if (monitorId != primaryId)
      ChangeDisplaySettingsExW(device.DeviceName, &modes.at(monitorId), nullptr, CDS_UPDATEREGISTRY | CDS_NORESET,
                               nullptr);
  ChangeDisplaySettingsExW(devices.at(primaryId).DeviceName, &modes.at(primaryId), nullptr,
                           CDS_UPDATEREGISTRY | CDS_SET_PRIMARY | CDS_NORESET, nullptr);
}

}  // namespace

// Splits at the first '*': "1920*1080" gives 1920 and 1080, "*1080" fails on the empty width, and
// "1920*1080*60" gives 1920 and 1080, since ReadInt stops at the second '*'.
bool ParseResolutionText(const std::wstring& text, int& width, int& height) {
  const auto star = text.find(L'*');
  if (text.empty() || star == std::wstring::npos) return false;
  return ReadInt(text.substr(0, star), width) && ReadInt(text.substr(star + 1), height);
}

// Lists each mode index of the monitor's adapter until EnumDisplaySettingsW refuses one; the set
// drops sizes repeated at other frequencies or depths and orders them as text, so "1024*768"
// precedes "800*600". Empty for an unknown id, with no error set.
std::wstring QLMMonitors::GetDisplayResolutions(const std::wstring& id) {
  std::lock_guard lock(mutex_);
  ClearError();
  const auto found = FindMonitorById(id);
  if (!found) return {};
  std::set<std::wstring> texts;
  for (DWORD i = 0;; ++i) {
    DEVMODEW mode{};
    mode.dmSize = sizeof(DEVMODEW);
    if (!EnumDisplaySettingsW(found->adapterName.c_str(), i, &mode)) break;
    texts.insert(std::to_wstring(mode.dmPelsWidth) + L"*" + std::to_wstring(mode.dmPelsHeight));
  }
  std::wstring joined;
  for (const auto& text : texts) joined += (joined.empty() ? L"" : L",") + text;
  return joined;
}

// Returns -11 for a resolution text ParseResolutionText rejects, -12 for an unknown id, otherwise
// the DISP_CHANGE code, 0 on success.
int QLMMonitors::SetDisplayResolution(const std::wstring& id, const std::wstring& resolution) {
  std::lock_guard lock(mutex_);
  ClearError();
  int width = 0, height = 0;
  if (!ParseResolutionText(resolution, width, height)) {
    SetError(L"SetDisplayResolution parase resolution string failed:" + resolution);
    return -11;
  }
  const auto found = FindMonitorById(id);
  if (!found) {
    SetError(L"SetDisplayResolution can not find montiroId:" + id);
    return -12;
  }
  DEVMODEW mode{};
  mode.dmSize = sizeof(DEVMODEW);
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  // Only width and height are marked in dmFields, so only they are requested; CDS_UPDATEREGISTRY
  // stores the mode and CDS_RESET applies it now even when it equals the current one.
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  const LONG result =
      ChangeDisplaySettingsExW(found->adapterName.c_str(), &mode, nullptr, CDS_UPDATEREGISTRY | CDS_RESET, nullptr);
  if (result != DISP_CHANGE_SUCCESSFUL) SetError(L"SetDisplayResolution faield");
  return result;
}

bool QLMMonitors::ScreenRotation(const std::wstring& id, std::uint32_t rotation) {
  std::lock_guard lock(mutex_);
  ClearError();
  // rotation counts quarter turns, so only 0 to 3 pass; the message shows it signed, so a caller's
  // -1 reads as -1 rather than 4294967295.
  if (rotation > 3) {
    SetError(L"ScreenRotation invalid rotation value: " + std::to_wstring(static_cast<std::int32_t>(rotation)));
    return false;
  }
  DISPLAY_DEVICEW adapter{};
  if (!FindFirstDevice(id, adapter)) {
    SetError(L"ScreenRotation get device name failed for monitorId: " + id);
    return false;
  }
  DEVMODEW mode{};
  if (!CurrentMode(adapter.DeviceName, mode)) {
    SetError(L"ScreenRotation enum display settings failed for device: " + FieldText(adapter.DeviceName));
    return false;
  }
  // 0 returns to DMDO_DEFAULT whatever the current orientation; other values add quarter turns
  // modulo 4, so DMDO_270 (3) plus 2 gives DMDO_90 (1). An odd count swaps the sides, 1920 by 1080
  // becoming 1080 by 1920.
  if (rotation == 0) {
    mode.dmDisplayOrientation = DMDO_DEFAULT;
  } else {
    mode.dmDisplayOrientation = (mode.dmDisplayOrientation + rotation) % 4;
    if (rotation % 2 == 1) std::swap(mode.dmPelsWidth, mode.dmPelsHeight);
  }
  // Frequency is marked too, so the current refresh rate is requested again with the new
  // orientation.
  mode.dmFields |= DM_DISPLAYORIENTATION | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  // CDS_UPDATEREGISTRY without CDS_NORESET applies the change at once as well as storing it.
  const LONG result = ChangeDisplaySettingsExW(adapter.DeviceName, &mode, nullptr, CDS_UPDATEREGISTRY, nullptr);
  if (result != DISP_CHANGE_SUCCESSFUL) {
    SetError(L"ScreenRotation ChangeDisplaySettingsEx failed for device: " + FieldText(adapter.DeviceName) +
             L", error code: " + std::to_wstring(result));
    return false;
  }
  return true;
}

bool QLMMonitors::SetMainMonitor(const std::wstring& id) {
  std::lock_guard lock(mutex_);
  ClearError();
  std::map<std::wstring, DISPLAY_DEVICEW> devices;
  // Gathers each monitor id's first device; where two share an id, emplace keeps the first.
  WalkFirstDevices([&](const FirstDevice& device) {
    devices.emplace(device.monitorId, device.adapter);
    return true;
  });
  if (devices.size() < 2) {
    SetError(L"SetMainMonitor failed, only one monitor found");
    return false;
  }
  std::map<std::wstring, DEVMODEW> modes;
  for (const auto& [monitorId, device] : devices) {
    DEVMODEW mode{};
    if (CurrentMode(device.DeviceName, mode)) modes.emplace(monitorId, mode);
  }
  // Every display's current mode is needed, since each one's position is moved below.
  if (modes.size() != devices.size()) {
    SetError(L"SetMainMonitor failed, devices and modes size not match");
    return false;
  }
  const auto wanted = devices.find(id);
  if (wanted == devices.end()) {
    SetError(L"SetMainMonitor failed, monitorId not found:" + id);
    return false;
  }
  if (wanted->second.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) {
    SetError(L"SetMainMonitor failed, monitorId is already primary:" + id);
    return false;
  }

  std::wstring oldPrimaryId, newPrimaryId, newPrimaryName;
  DEVMODEW newPrimaryMode{};
  // The old primary is the device flagged primary; with none flagged its id stays empty and the
  // check below fails.
  for (const auto& [monitorId, device] : devices) {
    if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) {
      if (!modes.contains(monitorId)) {
        SetError(L"SetMainMonitor failed, old primary mode not found for device: " + monitorId);
        return false;
      }
      oldPrimaryId = monitorId;
    }
    if (monitorId == id) {
      if (!modes.contains(monitorId)) {
        SetError(L"SetMainMonitor failed, new primary mode not found for device: " + monitorId);
        return false;
      }
      newPrimaryId = monitorId;
      newPrimaryMode = modes.at(monitorId);
      newPrimaryName = FieldText(device.DeviceName);
    }
  }
  if (oldPrimaryId.empty() || newPrimaryId.empty()) {
    SetError(L"SetMainMonitor failed, new or old primary device ID not found");
    return false;
  }

  // Windows keeps the primary display at the origin, so every display moves by the new primary's
  // old position: new primary at (1920, 0) and old at (0, 0) leaves the old one at (-1920, 0).
  const POINTL offset = newPrimaryMode.dmPosition;
  std::vector<PositionedMode> layout;
  newPrimaryMode.dmPosition = POINTL{0, 0};
  layout.push_back({devices.at(newPrimaryId), newPrimaryMode});
  for (const auto& [monitorId, device] : devices) {
    if (monitorId == newPrimaryId) continue;
    const auto mode = modes.find(monitorId);
    if (mode == modes.end()) {
      SetError(L"SetMainMonitor failed, mode not found for device: " + monitorId);
      return false;
    }
    DEVMODEW moved = mode->second;
    moved.dmPosition.x -= offset.x;
    moved.dmPosition.y -= offset.y;
    layout.push_back({device, moved});
  }

  // Each mode is only stored (CDS_NORESET), the new primary first with CDS_SET_PRIMARY; nothing
  // changes on screen until the call after the loop, so a failure midway leaves the desktop as it
  // was.
  for (std::size_t i = 0; i < layout.size(); ++i) {
    auto& [device, mode] = layout[i];
    const bool isNewPrimary = FieldText(device.DeviceName) == newPrimaryName;
    const DWORD flags = CDS_UPDATEREGISTRY | CDS_NORESET | (isNewPrimary ? CDS_SET_PRIMARY : 0);
    const LONG result = ChangeDisplaySettingsExW(device.DeviceName, &mode, nullptr, flags, nullptr);
    if (result == DISP_CHANGE_SUCCESSFUL) continue;
    SetError(L"SetMainMonitor ChangeDisplaySettingsEx failed for device: " + FieldText(device.DeviceName) +
             L", error code: " + std::to_wstring(result));
    const char* text = ChangeFailureText(result);
    if (text)
      std::cerr << text << std::endl;
    else
      std::cerr << "Unknown error: " << result << std::endl;
    // What was stored so far would put half a layout on the desktop at the
    // next full apply: store every display's current settings back, the old
    // primary last so that it is the stored primary again.
    if (i > 0) RestoreStored(devices, modes, oldPrimaryId);
    return false;
  }
  // A null device and mode apply the settings now stored for every display at once.
  ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
  return true;
}
