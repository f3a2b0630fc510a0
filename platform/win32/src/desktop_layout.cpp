#include "desktop_layout.h"

#include <algorithm>

namespace winapi {

std::vector<DesktopSource> DesktopSources(const std::vector<sim::Adapter>& adapters) {
  std::vector<DesktopSource> sources;
  for (const auto& adapter : adapters)
    for (const auto& output : adapter.outputs) {
      if (!output.attachedToDesktop || std::ranges::none_of(output.monitors, &sim::Monitor::active)) continue;
      const sim::DesktopMode& mode = output.desktop;
      sources.push_back({&adapter, &output,
                         RECT{mode.x, mode.y, mode.x + static_cast<LONG>(mode.width),
                              mode.y + static_cast<LONG>(mode.height)}});
    }
  return sources;
}

}  // namespace winapi
