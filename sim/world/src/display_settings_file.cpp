// The outputs' desktop settings kept in a host file between processes, as
// Windows keeps them in the registry: what the desktop shows, what is stored
// for the next full apply, the colour profiles, its monitors' HDR state and
// the levels of its panels, by the output's GDI name.
#include <filesystem>
#include <fstream>
#include <optional>

#include "sim/displays.h"

namespace sim {

namespace {

nlohmann::json ToJson(const DesktopMode& mode) {
  return {{"width", mode.width}, {"height", mode.height}, {"frequency", mode.frequency}, {"x", mode.x},
          {"y", mode.y},         {"orientation", mode.orientation}, {"primary", mode.primary}};
}

DesktopMode FromJson(const nlohmann::json& json) {
  return {json.at("width").get<std::uint32_t>(), json.at("height").get<std::uint32_t>(),
          json.at("frequency").get<std::uint32_t>(), json.at("x").get<std::int32_t>(),
          json.at("y").get<std::int32_t>(), json.at("orientation").get<std::uint32_t>(),
          json.at("primary").get<bool>()};
}

// Values kept for some monitors of an output, by device id: `valueOf` gives
// a monitor's, or nothing for a monitor that has none.
template <typename ValueOf>
nlohmann::json ByDeviceId(const Output& output, ValueOf valueOf) {
  nlohmann::json values = nlohmann::json::object();
  for (const auto& monitor : output.monitors)
    if (const auto value = valueOf(monitor)) values[monitor.deviceId] = *value;
  return values;
}

// A file written before a member was kept has none: the description stands.
template <typename Value, typename Keep>
void FromDeviceIds(const nlohmann::json& entry, const char* member, Output& output, Keep keep) {
  const auto saved = entry.find(member);
  if (saved == entry.end()) return;
  for (auto& monitor : output.monitors) {
    const auto value = saved->find(monitor.deviceId);
    if (value != saved->end()) keep(monitor, value->template get<Value>());
  }
}

std::optional<bool> HdrState(const Monitor& monitor) {
  return monitor.hdrSupported ? std::optional<bool>(monitor.hdrEnabled) : std::nullopt;
}

std::optional<std::uint8_t> PanelLevel(const Monitor& monitor) { return monitor.panelBrightness; }

}  // namespace

void Displays::LoadSettings() {
  if (settingsFile_.empty()) return;
  std::ifstream in(settingsFile_, std::ios::binary);
  if (!in) return;  // nothing changed yet
  try {
    const nlohmann::json saved = nlohmann::json::parse(in);
    for (auto& adapter : adapters_)
      for (auto& output : adapter.outputs) {
        const auto entry = saved.find(output.gdiName);
        if (entry == saved.end()) continue;
        output.Show(FromJson(entry->at("desktop")));
        output.stored = FromJson(entry->at("stored"));
        output.colorProfiles = entry->at("color_profiles").get<std::vector<std::string>>();
        output.defaultColorProfile = entry->at("default_color_profile").get<std::string>();
        // HDR of the monitors that offer it, the levels of the panels.
        FromDeviceIds<bool>(*entry, "advanced_color", output, [](Monitor& monitor, bool on) {
          if (monitor.hdrSupported) monitor.hdrEnabled = on;
        });
        FromDeviceIds<std::uint8_t>(*entry, "panel_brightness", output, [](Monitor& monitor, std::uint8_t level) {
          if (monitor.panelBrightness) monitor.panelBrightness = level;
        });
      }
  } catch (const nlohmann::json::exception& e) {
    throw DescriptionError(settingsFile_ + ": not a display settings file: " + e.what());
  }
}

// Written whole to a file beside it and moved over it, so that a reader in
// another process never sees half a file.
void Displays::SaveSettings() const {
  if (settingsFile_.empty()) return;
  nlohmann::json saved = nlohmann::json::object();
  for (const auto& adapter : adapters_)
    for (const auto& output : adapter.outputs)
      saved[output.gdiName] = {{"desktop", ToJson(output.desktop)},
                               {"stored", ToJson(output.stored)},
                               {"color_profiles", output.colorProfiles},
                               {"default_color_profile", output.defaultColorProfile},
                               {"advanced_color", ByDeviceId(output, HdrState)},
                               {"panel_brightness", ByDeviceId(output, PanelLevel)}};
  const std::string written = settingsFile_ + ".new";
  {
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    out << saved.dump();
    if (!out) return;
  }
  std::error_code ignored;
  std::filesystem::rename(written, settingsFile_, ignored);
}

}  // namespace sim
