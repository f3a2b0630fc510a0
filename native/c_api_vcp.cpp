// The C exports of the VCP features and capabilities. A null text argument
// gets the export's failure value without a call.
#include "c_text.h"
#include "displaykit/qlm_monitor.h"
#include "monitors.h"
#include "text_conversion.h"

namespace {

// The monitor's own bytes with their closing NUL, as the operation gave them.
template <typename Operation>
char* RawTextResult(const wchar_t* id, Operation operation) noexcept {
  if (!id) return CopyToCText({});
  try {
    return CopyToCText(operation(std::wstring(id)));
  } catch (...) {
    return CopyToCText({});
  }
}

template <typename Result, typename Operation>
Result Call(const wchar_t* id, Result failure, Operation operation) noexcept {
  if (!id) return failure;
  try {
    return operation(std::wstring(id));
  } catch (...) {
    return failure;
  }
}

std::uint32_t Code(int code) { return static_cast<std::uint32_t>(code); }

}  // namespace

extern "C" char* QlmMonitorGetAblitiy(const wchar_t* monitorId) {
  return RawTextResult(monitorId, [](const std::wstring& id) { return CApiMonitors.GetAbility(id); });
}

extern "C" char* QlmMonitorGetWinAblitiy(const wchar_t* monitorId) {
  return RawTextResult(monitorId, [](const std::wstring& id) { return CApiMonitors.GetWinAbility(id); });
}

extern "C" int QlmMonitorGetVcpValue(const wchar_t* monitorId, int vcpCode) {
  return Call(monitorId, -1, [&](const std::wstring& id) { return CApiMonitors.GetVcpValue(id, Code(vcpCode)); });
}

extern "C" int QlmMonitorGetWinVcpValue(const wchar_t* monitorId, int vcpCode) {
  return Call(monitorId, -1,
              [&](const std::wstring& id) { return CApiMonitors.GetVCPWindowsValue(id, Code(vcpCode)); });
}

extern "C" char* QlmMonitorGetVcpStringValue(const wchar_t* monitorId, int vcpCode) {
  return RawTextResult(monitorId,
                       [&](const std::wstring& id) { return CApiMonitors.GetVcpStringValue(id, Code(vcpCode)); });
}

extern "C" bool QlmMonitorSetVcpValue(const wchar_t* monitorId, int vcpCode, int value) {
  return Call(monitorId, false,
              [&](const std::wstring& id) { return CApiMonitors.SetVcpValue(id, Code(vcpCode), value); });
}

extern "C" bool QlmMonitorSetWinVcpValue(const wchar_t* monitorId, int vcpCode, int value) {
  return Call(monitorId, false, [&](const std::wstring& id) {
    return CApiMonitors.SetVCPWindowsValue(id, Code(vcpCode), static_cast<std::uint32_t>(value));
  });
}

extern "C" bool QlmMonitorSetVCPStringValue(const wchar_t* monitorId, int vcpCode, const wchar_t* value) {
  if (!value) return false;
  return Call(monitorId, false, [&](const std::wstring& id) {
    return CApiMonitors.SetVcpStringValue(id, Code(vcpCode), WStringToAnsi(std::wstring_view(value)));
  });
}
