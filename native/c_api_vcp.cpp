// The C exports of the VCP features and capabilities. A null text argument
// gets the export's failure value without a call, and no exception leaves
// one.
#include <cstdint>

#include "c_export.h"
#include "displaykit/qlm_monitor.h"
#include "monitors.h"

namespace {

// Negative codes wrap modulo 2^32, so -1 becomes 4294967295 instead of being refused.
std::uint32_t Code(int code) { return static_cast<std::uint32_t>(code); }

}  // namespace

// A null id gets the same empty-text result that CopyToCText gives other text exports, without
// calling the monitor object.
extern "C" char* QlmMonitorGetAblitiy(const wchar_t* monitorId) {
  if (!monitorId) return CopyToCText({});
  return RawTextResult([&] { return CApiMonitors.GetAbility(monitorId); });
}

extern "C" char* QlmMonitorGetWinAblitiy(const wchar_t* monitorId) {
  if (!monitorId) return CopyToCText({});
  return RawTextResult([&] { return CApiMonitors.GetWinAbility(monitorId); });
}

// -1 stands both for a null id and for a guarded failure, so callers cannot tell the two apart.
extern "C" int QlmMonitorGetVcpValue(const wchar_t* monitorId, int vcpCode) {
  if (!monitorId) return -1;
  return platform::Guarded(-1, [&] { return CApiMonitors.GetVcpValue(monitorId, Code(vcpCode)); });
}

extern "C" int QlmMonitorGetWinVcpValue(const wchar_t* monitorId, int vcpCode) {
  if (!monitorId) return -1;
  return platform::Guarded(-1, [&] { return CApiMonitors.GetVCPWindowsValue(monitorId, Code(vcpCode)); });
}

extern "C" char* QlmMonitorGetVcpStringValue(const wchar_t* monitorId, int vcpCode) {
  if (!monitorId) return CopyToCText({});
  return RawTextResult([&] { return CApiMonitors.GetVcpStringValue(monitorId, Code(vcpCode)); });
}

extern "C" bool QlmMonitorSetVcpValue(const wchar_t* monitorId, int vcpCode, int value) {
  // && short-circuits, so a null id returns false without entering Guarded.
  return monitorId && platform::Guarded(false, [&] { return CApiMonitors.SetVcpValue(monitorId, Code(vcpCode), value); });
}

extern "C" bool QlmMonitorSetWinVcpValue(const wchar_t* monitorId, int vcpCode, int value) {
  return monitorId && platform::Guarded(false, [&] {
           // The Windows path takes the value as unsigned, so a negative value wraps; SetVcpValue
           // above keeps the signed int.
           return CApiMonitors.SetVCPWindowsValue(monitorId, Code(vcpCode), static_cast<std::uint32_t>(value));
         });
}

extern "C" bool QlmMonitorSetVCPStringValue(const wchar_t* monitorId, int vcpCode, const wchar_t* value) {
  return monitorId && value && platform::Guarded(false, [&] {
           // The wide text is converted to ANSI before the call; a null value short-circuits to
           // false.
           return CApiMonitors.SetVcpStringValue(monitorId, Code(vcpCode), WStringToAnsi(std::wstring_view(value)));
         });
}
