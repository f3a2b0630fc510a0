// The Intel driver path: a request over the Graphics Control Library on the
// output whose position is the request's monitor index, on the adapter whose
// LUID the request names, or on the library's only adapter when it names
// none (refused beside another).
#pragma once

#include "vendor/igcl.h"

class MonitorApi;

int intel_i2c_main(MonitorApi& request);
// Whether the Control Library initialises.
bool HasIntelDriver();

ctl_result_t EnumerateTargetDisplays(std::uint32_t adapterCount, ctl_device_adapter_handle_t* adapters,
                                     MonitorApi& request);
ctl_result_t EnumerateDisplayHandles(ctl_display_output_handle_t* outputs, std::uint32_t outputCount,
                                     MonitorApi& request);
ctl_result_t I2CAUXReadCapabilityAccess(ctl_display_output_handle_t output, MonitorApi& request);
ctl_result_t I2CAUXGetVcpValue(ctl_display_output_handle_t output, MonitorApi& request);
ctl_result_t I2CAUXGetVcpStringValue(ctl_display_output_handle_t output, MonitorApi& request);
ctl_result_t I2CAUXSetVcpValue(ctl_display_output_handle_t output, MonitorApi& request);
ctl_result_t I2CAUXSetVcpStringValue(ctl_display_output_handle_t output, MonitorApi& request);
