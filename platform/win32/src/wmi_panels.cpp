// A panel's WMI instance name is its monitor device's PnP instance as the
// DISPLAY enumerator names it, with the "_0" WMI adds:
// MONITOR\QLM2701\{4d36e96e-...}\0001 is DISPLAY\QLM2701\0001_0.
#include "wmi_panels.h"

#include "layer.h"
#include "sim/displays.h"

namespace winapi {

namespace {

// The first backslash starts the model and the second ends it, and the tail from the last
// backslash is the instance, so MONITOR\QLM2701\{g}\0001 keeps \QLM2701 and \0001. An id with
// fewer than two backslashes, such as A\B, is kept whole and becomes DISPLAY\A\B_0.
std::wstring InstanceNameOf(const std::string& deviceId) {
  const auto model = deviceId.find('\\');
  const auto modelEnd = model == std::string::npos ? model : deviceId.find('\\', model + 1);
  const auto instance = deviceId.rfind('\\');
  if (modelEnd == std::string::npos) return Widen("DISPLAY\\" + deviceId + "_0");
  return Widen("DISPLAY" + deviceId.substr(model, modelEnd - model) + deviceId.substr(instance) + "_0");
}

}  // namespace

// Only attached monitors that hold a brightness level count as panels; a monitor's active flag is
// copied without filtering on it.
std::vector<PanelInstance> PanelInstances() {
  std::vector<PanelInstance> panels;
  for (const auto& adapter : sim::Displays::Get().Adapters())
    for (const auto& output : adapter.outputs)
      for (const auto& monitor : output.monitors)
        if (monitor.attached && monitor.panelBrightness)
          panels.push_back({InstanceNameOf(monitor.deviceId), *monitor.panelBrightness, monitor.active});
  return panels;
}

bool SetPanelBrightness(const std::wstring& instanceName, std::uint8_t level) {
  bool found = false;
  // found is captured by reference, so the result of the change can be returned after Change.
  sim::Displays::Get().Change([&](std::vector<sim::Adapter>& adapters) {
    for (auto& adapter : adapters)
      for (auto& output : adapter.outputs)
        for (auto& monitor : output.monitors)
          if (!found && monitor.attached && monitor.panelBrightness &&
              SameIgnoringCase(InstanceNameOf(monitor.deviceId), instanceName)) {
            monitor.panelBrightness = level;
            found = true;
          }
  });
  return found;
}

}  // namespace winapi
