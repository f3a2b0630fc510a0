// One monitor request through a graphics driver: the caller fills the
// record, sends it, and reads the result fields when SendRequest answers 0
// (errorText when it does not). The GPU type chooses the driver path.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

enum MonitorRequestType : std::int32_t {
  RequestCapabilities = 1,
  RequestGetVcp = 2,
  RequestSetVcp = 3,
  RequestEdid = 4,
  RequestGetVcpString = 5,
  RequestSetVcpString = 6,
};

class MonitorApi {
 public:
  // 0 when the request was carried out; the path's failure value otherwise.
  int SendRequest();

  std::string GetModel() const { return modelText; }
  std::string GetSerial() const { return serialText; }
  void SetError(std::wstring text) { errorText = std::move(text); }
  bool IsSet() const { return requestType == RequestSetVcp || requestType == RequestSetVcpString; }
  // Why a set did not reach the monitor, which the caller's last-error text
  // ends with; a read keeps the errorText its path gives it.
  void ExplainSet(std::wstring why) {
    if (IsSet()) errorText = std::move(why);
  }

  // The caller's defaults are those of a request without a VCP code.
  std::string serialText;
  std::string modelText;
  std::string adapterName;  // UTF-8 GDI name of the adapter output
  std::wstring gpuType;     // "nvidia", "intel" or "amd"
  std::string capabilities;
  std::string vcpText;
  std::uint32_t vcpCode = 0xFFFFFFFF;
  std::int32_t vcpValue = -1;
  std::int32_t monitorIndex = 0;  // the Intel path's output position: on its adapter + monitor index
  std::int32_t requestType = 0;
  std::wstring errorText;
  std::int32_t imageWidthCm = 0;
  std::int32_t imageHeightCm = 0;
  std::int32_t preferredWidth = 0;
  std::int32_t preferredHeight = 0;
  std::int32_t refreshRate = 0;
  // Set by a path once a set request's frame went out to the monitor: a
  // path may carry a set out (0) without a monitor to send it to, or after
  // a write that failed.
  bool frameWritten = false;
  // The LUID of the adapter that drives the monitor, when known: the Intel
  // path then reaches that adapter only, and `monitorIndex` counts its
  // outputs. Unknown, the path takes the library's only adapter and refuses
  // the request beside another.
  std::optional<LUID> adapterLuid;
};
