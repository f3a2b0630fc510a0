#include "monitor_request.h"

#include "text_conversion.h"

void AddressTo(MonitorApi& request, const MonitorLocation& at) {
  request.adapterName = WStringToUtf8(at.adapterName);
  request.gpuType = at.gpuKind;
  // The Intel path takes the output at this position on each Intel
  // adapter, so it counts the outputs of the monitor's own adapter only.
  request.monitorIndex = at.outputIndex + at.monitorIndex;
}
