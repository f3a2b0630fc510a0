#include "sim/displays.h"

#include <limits>

#include "sim/world.h"

namespace sim {

namespace {

std::uint32_t UInt32(const Node& node, std::string_view key, std::uint32_t fallback) {
  const std::int64_t value = node.Int(key, fallback);
  if (value < 0 || value > std::numeric_limits<std::uint32_t>::max())
    node.Fail(std::string(key) + " must be a whole number from 0 to 4294967295");
  return static_cast<std::uint32_t>(value);
}

VideoSignal LoadSignal(const Node& node) {
  node.AllowOnly({"width", "height", "refresh", "vsync"});
  VideoSignal signal;
  signal.width = UInt32(node, "width", signal.width);
  signal.height = UInt32(node, "height", signal.height);
  if (node.Has("refresh") && node.Has("vsync")) node.Fail("give either refresh or vsync");
  signal.vsyncNumerator = UInt32(node, "refresh", signal.vsyncNumerator);
  if (auto vsync = node.Child("vsync")) {
    vsync->AllowOnly({"numerator", "denominator"});
    signal.vsyncNumerator = UInt32(*vsync, "numerator", 0);
    signal.vsyncDenominator = UInt32(*vsync, "denominator", 1);
  }
  return signal;
}

Monitor LoadMonitor(const Node& node) {
  node.AllowOnly({"device_id", "name", "active", "attached", "signal", "target_mode"});
  Monitor monitor;
  monitor.deviceId = node.String("device_id");
  monitor.name = node.String("name", monitor.name);
  monitor.active = node.Bool("active", monitor.active);
  monitor.attached = node.Bool("attached", monitor.attached);
  if (auto signal = node.Child("signal")) monitor.signal = LoadSignal(*signal);
  monitor.listsTargetMode = node.Bool("target_mode", monitor.listsTargetMode);
  return monitor;
}

Output LoadOutput(const Node& node) {
  node.AllowOnly({"name", "attached", "primary", "position", "monitors"});
  Output output;
  output.gdiName = node.String("name", "");
  output.attachedToDesktop = node.Bool("attached", output.attachedToDesktop);
  output.primary = node.Bool("primary", false);
  if (output.primary && !output.attachedToDesktop) node.Fail("a primary output must be attached to the desktop");
  if (auto position = node.Child("position")) {
    position->AllowOnly({"x", "y"});
    output.position = {static_cast<std::int32_t>(position->Int("x")), static_cast<std::int32_t>(position->Int("y"))};
  }
  node.Each("monitors", [&](const Node& m) { output.monitors.push_back(LoadMonitor(m)); });
  return output;
}

Adapter LoadAdapter(const Node& node) {
  node.AllowOnly({"description", "device_id", "luid", "outputs"});
  Adapter adapter;
  adapter.description = node.String("description");
  adapter.deviceId = node.String("device_id", "");
  adapter.luid.low = UInt32(node, "luid", 0);
  node.Each("outputs", [&](const Node& o) { adapter.outputs.push_back(LoadOutput(o)); });
  return adapter;
}

void AssignDefaults(std::vector<Adapter>& adapters) {
  int outputNumber = 0;
  Output* firstOnDesktop = nullptr;
  bool anyPrimary = false;
  for (std::size_t a = 0; a < adapters.size(); ++a) {
    Adapter& adapter = adapters[a];
    if (adapter.luid == Luid{}) adapter.luid.low = 0x1000 + static_cast<std::uint32_t>(a);
    std::uint32_t targetId = 0x100;
    for (std::size_t o = 0; o < adapter.outputs.size(); ++o) {
      Output& output = adapter.outputs[o];
      ++outputNumber;
      if (output.gdiName.empty()) output.gdiName = "\\\\.\\DISPLAY" + std::to_string(outputNumber);
      output.sourceId = static_cast<std::uint32_t>(o);
      if (output.attachedToDesktop && !firstOnDesktop) firstOnDesktop = &output;
      anyPrimary = anyPrimary || output.primary;
      for (auto& monitor : output.monitors) monitor.targetId = targetId++;
    }
  }
  if (!anyPrimary && firstOnDesktop) firstOnDesktop->primary = true;
}

const SectionRegistration kSection{{"displays",
                                    [](const Node& node) { Displays::Get().Load(node); },
                                    [] { Displays::Get().Reset(); }}};

}  // namespace

Displays& Displays::Get() {
  World::Get();  // the machine description fills the displays
  static Displays* const displays = new Displays();  // used by modules while they unload
  return *displays;
}

std::vector<Adapter> Displays::Adapters() const {
  std::lock_guard lock(mutex_);
  return adapters_;
}

void Displays::Set(std::vector<Adapter> adapters) {
  AssignDefaults(adapters);
  std::lock_guard lock(mutex_);
  adapters_ = std::move(adapters);
}

void Displays::Load(const Node& section) {
  section.AllowOnly({"adapters"});
  std::vector<Adapter> adapters;
  section.Each("adapters", [&](const Node& a) { adapters.push_back(LoadAdapter(a)); });
  int primaries = 0;
  for (const auto& adapter : adapters)
    for (const auto& output : adapter.outputs) primaries += output.primary;
  if (primaries > 1) section.Fail("only one output can be primary");
  Set(std::move(adapters));
}

void Displays::Reset() {
  std::lock_guard lock(mutex_);
  adapters_.clear();
}

}  // namespace sim
