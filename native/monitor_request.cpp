#include "monitor_request.h"

#include "display_adapter.h"
#include "text_conversion.h"

void AddressTo(MonitorApi& request, const MonitorLocation& at) {
  request.adapterName = WStringToUtf8(at.adapterName);
  request.gpuType = at.gpuKind;
  request.monitorIndex = at.outputIndex + at.monitorIndex;
  // The Intel path takes the output at this position, so it counts the
  // outputs of the monitor's own adapter, and names that adapter: with two
  // Intel adapters, identical ones too, a request would reach both or the
  // wrong one. When the display configuration cannot tell the adapter, the
  // position is the one its description gives, which serves only a machine
  // with one Intel adapter (the path refuses the request beside another).
  if (at.gpuKind != L"intel") return;
  if (const auto place = FindDisplayAdapter(at.adapterName)) {
    request.adapterLuid = place->adapter;
    request.monitorIndex = place->outputIndex + at.monitorIndex;
  }
}
