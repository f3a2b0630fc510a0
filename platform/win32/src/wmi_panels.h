// The simulated PC's panels as WMI's monitor brightness classes see them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace winapi {

struct PanelInstance {
  std::wstring instanceName;  // DISPLAY\<model>\<instance>_0
  std::uint8_t brightness = 0;
  bool active = false;
};

// The connected monitors whose brightness Windows controls, in tree order.
std::vector<PanelInstance> PanelInstances();
// Sets the level of the panel with this instance name, kept as Windows keeps
// it; false when no panel has the name.
bool SetPanelBrightness(const std::wstring& instanceName, std::uint8_t level);

}  // namespace winapi
