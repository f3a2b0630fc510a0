// The AMD graphics of the simulated PC, as the AMD Display Library reports
// them: which of the library's files the driver installed, the adapters, and
// each adapter's displays with the devices behind them (a DisplayLink). The
// simulated library in sim/drivers/adl answers from here.
//
// This model is self-contained for now; the shared display tree of the
// simulated PC is to take it over as its AMD adapters and outputs.
#pragma once

#include <string>
#include <string_view>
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
  int infoValue = 3;
  DisplayLink link{"", DisplayLink::Wire::DisplayPort};
};

struct AmdAdapter {
  int index = 0;
  int bus = 0;
  int device = 0;
  int function = 0;
  int vendorId = 0x1002;
  std::string name;
  std::vector<AmdDisplay> displays;
};

class SIMPC_API AmdGpus {
 public:
  static AmdGpus& Get();

  // The section "amd" of the machine description.
  void Load(const Node& node);
  void Reset();

  // Whether the driver installed the library file of this name (compared
  // without regard to case). A machine without the section has no AMD driver;
  // with it, the driver installs both names unless "libraries" says which.
  bool LibraryInstalled(std::string_view fileName) const;
  std::vector<AmdAdapter>& Adapters() { return adapters_; }
  // The display an adapter index and a logical display index address.
  AmdDisplay* Display(int adapterIndex, int displayIndex);

 private:
  bool present_ = false;
  std::vector<std::string> libraries_;
  std::vector<AmdAdapter> adapters_;
};

}  // namespace sim
