// The outputs' desktop settings kept in a host file between processes, as
// Windows keeps them in the registry: what the desktop shows, what is stored
// for the next full apply, the colour profiles and its monitors' HDR state,
// by the output's GDI name.
#include <filesystem>
#include <fstream>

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

// Whether HDR is on, by the device id of each monitor that offers it. A file
// written before it was kept has no such member: the description stands.
nlohmann::json AdvancedColorToJson(const Output& output) {
  nlohmann::json enabled = nlohmann::json::object();
  for (const auto& monitor : output.monitors)
    if (monitor.hdrSupported) enabled[monitor.deviceId] = monitor.hdrEnabled;
  return enabled;
}

void AdvancedColorFromJson(const nlohmann::json& entry, Output& output) {
  const auto saved = entry.find("advanced_color");
  if (saved == entry.end()) return;
  for (auto& monitor : output.monitors) {
    const auto enabled = saved->find(monitor.deviceId);
    if (enabled != saved->end() && monitor.hdrSupported) monitor.hdrEnabled = enabled->get<bool>();
  }
}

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
        AdvancedColorFromJson(*entry, output);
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
                               {"advanced_color", AdvancedColorToJson(output)}};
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
