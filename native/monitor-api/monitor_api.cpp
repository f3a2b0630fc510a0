/*
 * Sends a filled request down the driver path its GPU type names, holding the driver-request lock;
 * any other type fails with -1 and an error text.
 */
#include "monitor_api.h"

#include "AMD_i2c.h"
#include "Intel_i2c.h"
#include "NV_i2c.h"
#include "driver_lock.h"
#include "logging.h"
#include "text_conversion.h"

int MonitorApi::SendRequest() {
  const auto lock = LockDriverRequests();
  if (gpuType == L"nvidia") return i2c_main(*this);
  if (gpuType == L"intel") return intel_i2c_main(*this);
  if (gpuType == L"amd") return amd_i2c_main(*this);
  LOG(ERROR) << "Unsupported GPU type: " << WStringToUtf8(gpuType);
  SetError(L"Unsupported GPU type: " + gpuType);
  return -1;
}
