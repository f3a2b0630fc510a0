/*
 * One source is collected for each output on the desktop that has an active monitor, in adapter
 * then output order. A position given by the tree is kept. Every other source is laid left to
 * right along y = 0.
 */
#include "desktop_layout.h"

#include <algorithm>

namespace winapi {

std::vector<DesktopSource> DesktopSources(const std::vector<sim::Adapter>& adapters) {
  std::vector<DesktopSource> sources;
  for (const auto& adapter : adapters)
    for (const auto& output : adapter.outputs) {
      if (!output.attachedToDesktop) continue;
      const auto active = std::ranges::find_if(output.monitors, &sim::Monitor::active);
      if (active != output.monitors.end()) sources.push_back({&adapter, &output, &*active, {0, 0}});
    }
  LONG next = 0;
  // Primaries are placed first. For example, an unplaced primary 1920 wide sits at x 0 and the
  // next unplaced output at x 1920.
  for (bool primaryPass : {true, false})
    for (auto& source : sources)
      if (source.output->primary == primaryPass) {
        if (source.output->position) {
          source.position = {source.output->position->first, source.output->position->second};
        } else {
          source.position = {next, 0};
          next += static_cast<LONG>(source.firstActive->signal.width);
        }
      }
  return sources;
}

}  // namespace winapi
