// The AMD graphics of the simulated PC as the AMD Display Library reports
// them, read off the display tree: one ADL adapter for each output of an AMD
// adapter (its display name the output's GDI name), and one ADL display for
// each monitor of that output, with the monitor's link. The simulated
// library in sim/drivers/adl answers from here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/display_link.h"
#include "sim/export.h"

namespace sim {

struct AmdDisplay {
  int logicalIndex = 0;
  int logicalAdapterIndex = 0;
  std::string name;
  std::string manufacturer;
  int type = 0;
  int outputType = 0;
  int connector = 0;
  int infoMask = 3;
  int infoValue = 3;  // bit 0: connected (the monitor is attached), bit 1: mapped (it is active)
  std::shared_ptr<DisplayLink> link;
};

struct AmdAdapter {
  int index = 0;
  int bus = 0;
  int device = 0;
  int function = 0;
  int vendorId = 0x1002;
  std::string name;         // the adapter's description
  std::string displayName;  // the output's GDI name
  std::vector<AmdDisplay> displays;
};

// In the order the library lists them: the outputs in tree order.
SIMPC_API std::vector<AmdAdapter> AmdAdapters();

}  // namespace sim
