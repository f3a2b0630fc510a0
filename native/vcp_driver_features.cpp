// VCP features and the capabilities string through the graphics driver: one
// MonitorApi request each, for the monitors of the brand that the last
// monitor list showed.
#include "monitor_request.h"
#include "monitors.h"
#include "vendor/igcl.h"
#include "vendor_ddc_packet.h"

namespace {

// The longest text a set-text frame carries on the path: what the length
// byte can tell, and on Intel what its I2C record's data area holds beside
// the frame's own five bytes.
std::size_t LongestVcpText(const GpuKind& kind) {
  return kind == L"intel" ? CTL_I2C_MAX_DATA_SIZE - 5 : kMaxVcpTextWrite;
}

MonitorApi Request(MonitorRequestType type, std::uint32_t code = 0xFFFFFFFF, std::int32_t value = -1) {
  MonitorApi request;
  request.requestType = type;
  request.vcpCode = code;
  request.vcpValue = value;
  return request;
}

// The steps the five share: the id check, the walk, and the request sent to
// the monitor found. A monitor the walk does not find fails with an empty
// last-error text; a failed request leaves the prefix and its errorText, and
// so does a set that the path carried out without writing it to the monitor.
bool Send(QLMMonitors& monitors, const std::wstring& id, MonitorApi& request, const std::wstring& errorPrefix) {
  monitors.ClearError();
  if (!monitors.CheckMonitorId(id)) return false;
  const auto at = monitors.FindMonitorById(id);
  if (!at) return false;
  AddressTo(request, *at);
  // A text the frame cannot carry would be refused by one path and
  // reported as written by another: it never goes out.
  if (const std::size_t longest = LongestVcpText(request.gpuType); request.vcpText.size() > longest) {
    monitors.SetError(errorPrefix + L"VCP text longer than " + std::to_wstring(longest) + L" bytes");
    return false;
  }
  if (request.SendRequest() == 0 && (!request.IsSet() || request.frameWritten)) return true;
  monitors.SetError(errorPrefix + request.errorText);
  return false;
}

constexpr wchar_t kReadCapabilityFailed[] = L"GetVCPCode ReadCapabilityApi failed:";

}  // namespace

std::string QLMMonitors::GetAbility(const std::wstring& id) {
  std::lock_guard lock(mutex_);
  MonitorApi request = Request(RequestCapabilities);
  return Send(*this, id, request, kReadCapabilityFailed) ? request.capabilities : std::string();
}

int QLMMonitors::GetVcpValue(const std::wstring& id, std::uint32_t code) {
  std::lock_guard lock(mutex_);
  MonitorApi request = Request(RequestGetVcp, code);
  return Send(*this, id, request, L"GetVCPValue failed:") ? request.vcpValue : -1;
}

bool QLMMonitors::SetVcpValue(const std::wstring& id, std::uint32_t code, int value) {
  std::lock_guard lock(mutex_);
  MonitorApi request = Request(RequestSetVcp, code, value);
  return Send(*this, id, request, L"SetVCPValue failed:");
}

std::string QLMMonitors::GetVcpStringValue(const std::wstring& id, std::uint32_t code) {
  std::lock_guard lock(mutex_);
  MonitorApi request = Request(RequestGetVcpString, code);
  return Send(*this, id, request, kReadCapabilityFailed) ? request.vcpText : std::string();
}

bool QLMMonitors::SetVcpStringValue(const std::wstring& id, std::uint32_t code, const std::string& text) {
  std::lock_guard lock(mutex_);
  MonitorApi request = Request(RequestSetVcpString, code);
  request.vcpText = text;
  return Send(*this, id, request, L"SetVcpStringValueApi failed:");
}
