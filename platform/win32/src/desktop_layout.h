// Where each display source of the simulated display tree lies on the
// desktop: one per output on the desktop that drives an active monitor, over
// the area its display settings give it. The display configuration and the
// display monitors both follow from it.
#pragma once

#include <windows.h>

#include <vector>

#include "sim/displays.h"

namespace winapi {

struct DesktopSource {
  const sim::Adapter* adapter;
  const sim::Output* output;
  RECT area;
};

// Points into `adapters`, which must outlive the result.
std::vector<DesktopSource> DesktopSources(const std::vector<sim::Adapter>& adapters);

}  // namespace winapi
