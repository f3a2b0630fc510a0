// Where each display source of the simulated display tree lies on the
// desktop: one per output on the desktop that drives an active monitor, at
// the position the tree gives it, else the primary at the origin and the
// others to its right in enumeration order. The display configuration and
// the display monitors both follow from it.
#pragma once

#include <windows.h>

#include <vector>

#include "sim/displays.h"

namespace winapi {

struct DesktopSource {
  const sim::Adapter* adapter;
  const sim::Output* output;
  const sim::Monitor* firstActive;  // its size is the source's
  POINTL position;
};

// Points into `adapters`, which must outlive the result.
std::vector<DesktopSource> DesktopSources(const std::vector<sim::Adapter>& adapters);

}  // namespace winapi
