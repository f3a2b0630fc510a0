#include "monitor_request.h"

#include "text_conversion.h"

void AddressTo(MonitorApi& request, const MonitorLocation& at) {
  request.adapterName = WStringToUtf8(at.adapterName);
  request.gpuType = at.gpuKind;
  request.monitorIndex = at.adapterIndex + at.monitorIndex;
}
