#include "sim/amd_gpus.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "sim/world.h"

namespace sim {

namespace {

// The display connector types as the library numbers them.
constexpr std::pair<std::string_view, int> kConnectors[] = {
    {"unknown", 0}, {"vga", 1},          {"dvi-d", 2},  {"dvi-i", 3}, {"hdmi-a", 10},
    {"hdmi-b", 11}, {"displayport", 15}, {"edp", 16},   {"usb-c", 18},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int Connector(const Node& node) {
  if (!node.Has("connector")) return 15;
  if (node.Json()["connector"].is_number_integer()) return static_cast<int>(node.Int("connector"));
  const std::string name = node.String("connector");
  for (const auto& [known, value] : kConnectors)
    if (known == name) return value;
  node.Fail("connector: one of unknown, vga, dvi-d, dvi-i, hdmi-a, hdmi-b, displayport, edp, usb-c, or a number");
}

bool CarriesAux(int connector) { return connector == 15 || connector == 16 || connector == 18; }

AmdDisplay LoadDisplay(const Node& node, const AmdAdapter& adapter, int position) {
  node.AllowOnly({"index", "logical_adapter", "name", "manufacturer", "type", "output_type", "connector", "connected",
                  "mapped", "info_mask", "sink_oui", "branch_oui", "dpcd", "i2c"});
  AmdDisplay d;
  d.logicalIndex = static_cast<int>(node.Int("index", position));
  d.logicalAdapterIndex = static_cast<int>(node.Int("logical_adapter", adapter.index));
  d.name = node.String("name", "");
  d.manufacturer = node.String("manufacturer", "");
  d.type = static_cast<int>(node.Int("type", 0));
  d.outputType = static_cast<int>(node.Int("output_type", 0));
  d.connector = Connector(node);
  d.infoMask = static_cast<int>(node.Int("info_mask", 3));
  d.infoValue = (node.Bool("connected", true) ? 1 : 0) | (node.Bool("mapped", true) ? 2 : 0);
  d.link = DisplayLink("amd/" + std::to_string(adapter.index) + "/" + std::to_string(d.logicalIndex),
                       CarriesAux(d.connector) ? DisplayLink::Wire::DisplayPort : DisplayLink::Wire::Ddc);
  d.link.Load(node);
  return d;
}

const SectionRegistration kSection{{"amd", [](const Node& node) { AmdGpus::Get().Load(node); },
                                    [] { AmdGpus::Get().Reset(); }}};

}  // namespace

AmdGpus& AmdGpus::Get() {
  static AmdGpus* const gpus = new AmdGpus();  // lives as long as the process, as the world does
  return *gpus;
}

void AmdGpus::Load(const Node& node) {
  node.AllowOnly({"libraries", "adapters"});
  Reset();
  present_ = true;
  if (node.Has("libraries")) {
    libraries_.clear();
    if (!node.Json()["libraries"].is_array()) node.Fail("libraries: expected an array of file names");
    for (const auto& name : node.Json()["libraries"]) {
      if (!name.is_string()) node.Fail("libraries: expected an array of file names");
      libraries_.push_back(name.get<std::string>());
    }
  }
  int position = 0;
  node.Each("adapters", [&](const Node& a) {
    a.AllowOnly({"index", "bus", "device", "function", "vendor_id", "name", "displays"});
    AmdAdapter adapter;
    adapter.index = static_cast<int>(a.Int("index", position++));
    adapter.bus = static_cast<int>(a.Int("bus", 0));
    adapter.device = static_cast<int>(a.Int("device", 0));
    adapter.function = static_cast<int>(a.Int("function", 0));
    adapter.vendorId = static_cast<int>(NumberOrHexText(a, "vendor_id", 0x1002));
    adapter.name = a.String("name", "AMD Radeon Graphics");
    int displayPosition = 0;
    a.Each("displays", [&](const Node& d) { adapter.displays.push_back(LoadDisplay(d, adapter, displayPosition++)); });
    adapters_.push_back(std::move(adapter));
  });
}

void AmdGpus::Reset() {
  present_ = false;
  libraries_ = {"atiadlxx.dll", "atiadlxy.dll"};
  adapters_.clear();
}

bool AmdGpus::LibraryInstalled(std::string_view fileName) const {
  if (!present_) return false;
  return std::any_of(libraries_.begin(), libraries_.end(),
                     [fileName](const std::string& name) { return SameIgnoringCase(name, fileName); });
}

AmdDisplay* AmdGpus::Display(int adapterIndex, int displayIndex) {
  for (auto& adapter : adapters_) {
    if (adapter.index != adapterIndex) continue;
    for (auto& display : adapter.displays)
      if (display.logicalIndex == displayIndex) return &display;
  }
  return nullptr;
}

}  // namespace sim
