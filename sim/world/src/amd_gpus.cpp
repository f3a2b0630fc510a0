/*
 * Flattens the simulated display tree into the AMD view. Each output of each adapter whose gpu is
 * "amd" becomes one AmdAdapter, carrying that adapter's PCI location and description. Each monitor
 * on that output becomes one AmdDisplay inside it.
 */
#include "sim/amd_gpus.h"

#include "sim/displays.h"

namespace sim {

std::vector<AmdAdapter> AmdAdapters() {
  std::vector<AmdAdapter> out;
  const auto tree = Displays::Get().Tree();
  for (const auto& adapter : *tree) {
    if (adapter.gpu != "amd") continue;
    for (const auto& output : adapter.outputs) {
      AmdAdapter a;
      a.index = output.adlIndex;
      a.bus = adapter.pci.bus;
      a.device = adapter.pci.device;
      a.function = adapter.pci.function;
      a.vendorId = adapter.pci.vendorId;
      a.name = adapter.description;
      a.displayName = output.gdiName;
      for (const auto& monitor : output.monitors) {
        AmdDisplay d;
        d.logicalIndex = monitor.displayIndex;
        d.logicalAdapterIndex = monitor.logicalAdapterIndex;
        d.name = monitor.name;
        d.manufacturer = monitor.manufacturer;
        d.type = monitor.type;
        d.outputType = monitor.outputType;
        d.connector = monitor.connector;
        d.infoMask = monitor.infoMask;
        // Bit 0 reports attached and bit 1 reports active, so an attached, active monitor gives 3
        // and an attached, inactive one gives 1.
        d.infoValue = (monitor.attached ? 1 : 0) | (monitor.active ? 2 : 0);
        d.link = monitor.link;
        a.displays.push_back(std::move(d));
      }
      out.push_back(std::move(a));
    }
  }
  return out;
}

}  // namespace sim
