// The physical monitors of a display monitor and their standard MCCS side
// (dxva2). A display monitor's physical monitors are the active monitors of
// the output it shows; each handle reaches its monitor's link, so a feature
// written here is the one the graphics drivers read. Handles are never
// reused: one used after it was destroyed fails with ERROR_INVALID_HANDLE.
//
// Fault points "dxva2." + the function's name fail the call with the
// effect's error code (ERROR_GEN_FAILURE for a word); the effect "zero" at
// GetNumberOfPhysicalMonitorsFromHMONITOR answers no physical monitor.
#include <lowlevelmonitorconfigurationapi.h>
#include <physicalmonitorenumerationapi.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "layer.h"
#include "sim/displays.h"
#include "sim/world.h"
#include "win32/layer_testing.h"

namespace {

using winapi::Fail;
using StandardAnswer = sim::DdcMonitor::StandardAnswer;

std::mutex g_mutex;
std::map<HANDLE, std::shared_ptr<sim::DisplayLink>> g_open;
std::uintptr_t g_nextHandle = 0x70000;

// The active monitors of the output that `monitor` shows; none, with the
// error set, for a handle that names no display monitor.
std::optional<std::vector<sim::Monitor>> PhysicalMonitorsOf(HMONITOR monitor) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) return std::nullopt;
  std::vector<sim::Monitor> found;
  for (const auto& adapter : sim::Displays::Get().Adapters())
    for (const auto& output : adapter.outputs)
      if (winapi::SameIgnoringCase(info.szDevice, winapi::Widen(output.gdiName)))
        std::ranges::copy_if(output.monitors, std::back_inserter(found), &sim::Monitor::active);
  return found;
}

std::shared_ptr<sim::DisplayLink> LinkOf(HANDLE physicalMonitor) {
  std::lock_guard lock(g_mutex);
  const auto found = g_open.find(physicalMonitor);
  if (found == g_open.end()) return Fail(ERROR_INVALID_HANDLE, nullptr);
  return found->second;
}

// A monitor without a DDC/CI side answers nothing.
template <typename Exchange>
StandardAnswer Ask(sim::DisplayLink& link, Exchange exchange) {
  sim::DdcMonitor* monitor = link.Monitor();
  return monitor ? exchange(*monitor) : StandardAnswer::NoReply;
}

BOOL Answered(StandardAnswer answer, DWORD noReplyError) {
  switch (answer) {
    case StandardAnswer::Done:
      return TRUE;
    case StandardAnswer::Unsupported:
      return Fail(ERROR_NOT_SUPPORTED, FALSE);
    case StandardAnswer::BadChecksum:
      return Fail(ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_CHECKSUM, FALSE);
    case StandardAnswer::NoReply:
      break;
  }
  return Fail(noReplyError, FALSE);
}

// The capabilities string of the monitor a handle names; none, with the
// error set, when the call fails at `faultPoint` or the monitor does not tell.
std::optional<std::string> CapabilitiesOf(HANDLE physicalMonitor, std::string_view faultPoint) {
  const auto link = LinkOf(physicalMonitor);
  if (!link) return std::nullopt;
  if (auto error = winapi::InjectedError(faultPoint)) return Fail(*error, std::nullopt);
  std::string text;
  const auto answer = Ask(*link, [&](sim::DdcMonitor& m) { return m.StandardCapabilities(link->Name(), text); });
  if (!Answered(answer, ERROR_GRAPHICS_I2C_ERROR_RECEIVING_DATA)) return std::nullopt;
  return text;
}

}  // namespace

namespace winapi {

std::size_t OpenPhysicalMonitors() {
  std::lock_guard lock(g_mutex);
  return g_open.size();
}

}  // namespace winapi

extern "C" BOOL WINAPI GetNumberOfPhysicalMonitorsFromHMONITOR(HMONITOR monitor, LPDWORD count) {
  if (!count) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const auto effect = sim::World::Get().TheFaults().Hit("dxva2.GetNumberOfPhysicalMonitorsFromHMONITOR");
  if (effect && *effect == "zero") {
    *count = 0;
    return TRUE;
  }
  if (effect) return Fail(winapi::ErrorOfEffect(*effect), FALSE);
  const auto monitors = PhysicalMonitorsOf(monitor);
  if (!monitors) return FALSE;
  *count = static_cast<DWORD>(monitors->size());
  return TRUE;
}

extern "C" BOOL WINAPI GetPhysicalMonitorsFromHMONITOR(HMONITOR monitor, DWORD size, LPPHYSICAL_MONITOR array) {
  if (!array || size == 0) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (auto error = winapi::InjectedError("dxva2.GetPhysicalMonitorsFromHMONITOR")) return Fail(*error, FALSE);
  const auto monitors = PhysicalMonitorsOf(monitor);
  if (!monitors) return FALSE;
  if (size < monitors->size()) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  std::lock_guard lock(g_mutex);
  for (std::size_t i = 0; i < monitors->size(); ++i) {
    const sim::Monitor& physical = (*monitors)[i];
    const auto handle = reinterpret_cast<HANDLE>(g_nextHandle);
    g_nextHandle += 4;
    g_open.emplace(handle, physical.link);
    array[i] = PHYSICAL_MONITOR{};
    array[i].hPhysicalMonitor = handle;
    winapi::CopyCut<WCHAR>(winapi::Widen(physical.name), array[i].szPhysicalMonitorDescription,
                           PHYSICAL_MONITOR_DESCRIPTION_SIZE);
  }
  return TRUE;
}

extern "C" BOOL WINAPI DestroyPhysicalMonitor(HANDLE physicalMonitor) {
  std::lock_guard lock(g_mutex);
  return g_open.erase(physicalMonitor) ? TRUE : Fail(ERROR_INVALID_HANDLE, FALSE);
}

extern "C" BOOL WINAPI DestroyPhysicalMonitors(DWORD size, LPPHYSICAL_MONITOR array) {
  if (size && !array) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  BOOL all = TRUE;
  for (DWORD i = 0; i < size; ++i)
    if (!DestroyPhysicalMonitor(array[i].hPhysicalMonitor)) all = FALSE;
  return all;
}

extern "C" BOOL WINAPI GetVCPFeatureAndVCPFeatureReply(HANDLE physicalMonitor, BYTE code, LPMC_VCP_CODE_TYPE codeType,
                                                       LPDWORD current, LPDWORD maximum) {
  if (!current) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const auto link = LinkOf(physicalMonitor);
  if (!link) return FALSE;
  if (auto error = winapi::InjectedError("dxva2.GetVCPFeatureAndVCPFeatureReply")) return Fail(*error, FALSE);
  sim::DdcMonitor::Feature feature;
  const auto answer = Ask(*link, [&](sim::DdcMonitor& m) { return m.StandardGetVcp(link->Name(), code, feature); });
  if (!Answered(answer, ERROR_GRAPHICS_I2C_ERROR_RECEIVING_DATA)) return FALSE;
  if (codeType) *codeType = MC_SET_PARAMETER;
  *current = feature.value;
  if (maximum) *maximum = feature.max;
  return TRUE;
}

extern "C" BOOL WINAPI SetVCPFeature(HANDLE physicalMonitor, BYTE code, DWORD value) {
  const auto link = LinkOf(physicalMonitor);
  if (!link) return FALSE;
  if (auto error = winapi::InjectedError("dxva2.SetVCPFeature")) return Fail(*error, FALSE);
  const auto answer = Ask(*link, [&](sim::DdcMonitor& m) { return m.StandardSetVcp(link->Name(), code, value); });
  return Answered(answer, ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA);
}

extern "C" BOOL WINAPI GetCapabilitiesStringLength(HANDLE physicalMonitor, LPDWORD length) {
  if (!length) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const auto text = CapabilitiesOf(physicalMonitor, "dxva2.GetCapabilitiesStringLength");
  if (!text) return FALSE;
  *length = static_cast<DWORD>(text->size() + 1);
  return TRUE;
}

extern "C" BOOL WINAPI CapabilitiesRequestAndCapabilitiesReply(HANDLE physicalMonitor, LPSTR buffer, DWORD length) {
  if (!buffer || length == 0) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const auto text = CapabilitiesOf(physicalMonitor, "dxva2.CapabilitiesRequestAndCapabilitiesReply");
  if (!text) return FALSE;
  if (text->size() >= length) return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  std::copy(text->begin(), text->end(), buffer);
  buffer[text->size()] = '\0';
  return TRUE;
}
