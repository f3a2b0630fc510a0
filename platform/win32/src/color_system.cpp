// The Windows Color System over the simulated outputs: a profile installed
// on the machine (by file name) is associated with a display device, the
// last one associated becoming its default; a default can be set only to a
// profile associated with the device. Each call is recorded with the device
// and the profile name exactly as given, so that a test sees whether a bare
// name or a path reached the colour system.
#include <windows.h>
#include <icm.h>

#include <algorithm>
#include <functional>
#include <string>

#include "layer.h"
#include "sim/displays.h"
#include "sim/world.h"

namespace {

void Record(const char* call, PCWSTR device, PCWSTR profile) {
  sim::World::Get().TheRecorder().Record("mscms", call, winapi::Narrow(device) + " " + winapi::Narrow(profile));
}

// A profile is named by its file name or by a path to it.
std::wstring FileNameOf(std::wstring_view profile) {
  const auto slash = profile.find_last_of(L"\\/");
  return std::wstring(slash == std::wstring_view::npos ? profile : profile.substr(slash + 1));
}

std::optional<std::string> InstalledName(std::wstring_view profile) {
  const std::wstring name = FileNameOf(profile);
  for (const auto& installed : sim::Displays::Get().InstalledColorProfiles())
    if (winapi::SameIgnoringCase(name, winapi::Widen(installed))) return installed;
  return std::nullopt;
}

sim::Output* OutputNamed(std::vector<sim::Adapter>& adapters, PCWSTR device) {
  for (auto& adapter : adapters)
    for (auto& output : adapter.outputs)
      if (winapi::SameIgnoringCase(device, winapi::Widen(output.gdiName))) return &output;
  return nullptr;
}

// Runs `change` on the named output's profiles; FALSE with `error` when the
// change answers an error, ERROR_INVALID_PARAMETER for an unknown device.
BOOL ChangeProfiles(PCWSTR device, const std::function<DWORD(sim::Output&)>& change) {
  DWORD error = ERROR_SUCCESS;
  sim::Displays::Get().Change([&](std::vector<sim::Adapter>& adapters) {
    sim::Output* output = OutputNamed(adapters, device);
    error = output ? change(*output) : ERROR_INVALID_PARAMETER;
  });
  if (error == ERROR_SUCCESS) return TRUE;
  SetLastError(error);
  return FALSE;
}

bool Holds(const sim::Output& output, const std::string& name) {
  return std::ranges::find(output.colorProfiles, name) != output.colorProfiles.end();
}

}  // namespace

extern "C" BOOL WINAPI WcsSetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE scope, PCWSTR deviceName,
                                                 COLORPROFILETYPE profileType, COLORPROFILESUBTYPE, DWORD,
                                                 LPCWSTR profileName) {
  if (!deviceName || !profileName || profileType != CPT_ICC ||
      (scope != WCS_PROFILE_MANAGEMENT_SCOPE_SYSTEM_WIDE && scope != WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER))
    return winapi::Fail(ERROR_INVALID_PARAMETER, FALSE);
  Record("WcsSetDefaultColorProfile", deviceName, profileName);
  if (auto error = winapi::InjectedError("mscms.set_default")) return winapi::Fail(*error, FALSE);
  const auto name = InstalledName(profileName);
  return ChangeProfiles(deviceName, [&](sim::Output& output) -> DWORD {
    if (!name || !Holds(output, *name)) return ERROR_NOT_FOUND;
    output.defaultColorProfile = *name;
    return ERROR_SUCCESS;
  });
}

extern "C" BOOL WINAPI AssociateColorProfileWithDeviceW(PCWSTR machineName, PCWSTR profileName, PCWSTR deviceName) {
  if (machineName) return winapi::Fail(ERROR_NOT_SUPPORTED, FALSE);  // only the local machine
  if (!profileName || !deviceName) return winapi::Fail(ERROR_INVALID_PARAMETER, FALSE);
  Record("AssociateColorProfileWithDeviceW", deviceName, profileName);
  if (auto error = winapi::InjectedError("mscms.associate")) return winapi::Fail(*error, FALSE);
  const auto name = InstalledName(profileName);
  return ChangeProfiles(deviceName, [&](sim::Output& output) -> DWORD {
    if (!name) return ERROR_FILE_NOT_FOUND;
    if (!Holds(output, *name)) output.colorProfiles.push_back(*name);
    output.defaultColorProfile = *name;
    return ERROR_SUCCESS;
  });
}

extern "C" BOOL WINAPI DisassociateColorProfileFromDeviceW(PCWSTR machineName, PCWSTR profileName,
                                                           PCWSTR deviceName) {
  if (machineName) return winapi::Fail(ERROR_NOT_SUPPORTED, FALSE);
  if (!profileName || !deviceName) return winapi::Fail(ERROR_INVALID_PARAMETER, FALSE);
  Record("DisassociateColorProfileFromDeviceW", deviceName, profileName);
  const auto name = InstalledName(profileName);
  return ChangeProfiles(deviceName, [&](sim::Output& output) -> DWORD {
    if (!name || !Holds(output, *name)) return ERROR_NOT_FOUND;
    std::erase(output.colorProfiles, *name);
    if (output.defaultColorProfile == *name)
      output.defaultColorProfile = output.colorProfiles.empty() ? "" : output.colorProfiles.back();
    return ERROR_SUCCESS;
  });
}
