/*
 * Builds the simulated display tree from the machine description's displays section, where
 * adapters hold outputs and outputs hold monitors and offered modes, each parsed and checked by
 * the Load helpers below. Set fills in what the description left out, such as LUIDs, GPU kind,
 * vendor id, GDI names, target ids, link names, a primary and desktop placement, and then stores
 * the tree under the mutex. Load then reads the settings file, so saved desktop state replaces
 * what was just laid out. Readers get either a full copy through Adapters or a shared snapshot
 * through Tree; the snapshot is rebuilt lazily after Set, Change, Load or Reset drops it. Change
 * applies an edit under the lock and then rewrites the settings file.
 */
#include "sim/displays.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>

#include "sim/world.h"

namespace sim {

namespace {

// The value is read through the signed 64-bit Int so that negative or oversized numbers can be
// refused before the narrowing cast. The fallback is passed on to Int unchanged.
std::uint32_t UInt32(const Node& node, std::string_view key, std::uint32_t fallback) {
  const std::int64_t value = node.Int(key, fallback);
  if (value < 0 || value > std::numeric_limits<std::uint32_t>::max())
    node.Fail(std::string(key) + " must be a whole number from 0 to 4294967295");
  return static_cast<std::uint32_t>(value);
}

// Starts from VideoSignal's own defaults, so an omitted width or height keeps them. refresh sets
// only the numerator and leaves the default denominator. vsync sets both parts, its numerator
// defaulting to 0 and its denominator to 1; for example, 60000 over 1001 is a fractional rate.
VideoSignal LoadSignal(const Node& node) {
  node.AllowOnly({"width", "height", "refresh", "vsync"});
  VideoSignal signal;
  signal.width = UInt32(node, "width", signal.width);
  signal.height = UInt32(node, "height", signal.height);
  // Both forms would set the numerator, so giving refresh and vsync together is refused.
  if (node.Has("refresh") && node.Has("vsync")) node.Fail("give either refresh or vsync");
  signal.vsyncNumerator = UInt32(node, "refresh", signal.vsyncNumerator);
  if (auto vsync = node.Child("vsync")) {
    vsync->AllowOnly({"numerator", "denominator"});
    signal.vsyncNumerator = UInt32(*vsync, "numerator", 0);
    signal.vsyncDenominator = UInt32(*vsync, "denominator", 1);
  }
  return signal;
}

// The display connector types as the AMD Display Library numbers them; a
// MIPI DSI panel, which that library does not know, takes the next number.
constexpr std::pair<std::string_view, int> kConnectors[] = {
    {"unknown", 0}, {"vga", 1},          {"dvi-d", 2}, {"dvi-i", 3},  {"hdmi-a", 10},
    {"hdmi-b", 11}, {"displayport", 15}, {"edp", 16},  {"usb-c", 18}, {"mipi-dsi", 19},
};

// A connector named or numbered by `value`, a member of `where`.
int ConnectorOf(const Node& where, const nlohmann::json& value) {
  // A number is taken as it is, even one that is not in the table. A string must match a table
  // name exactly, case included; for example, "hdmi-a" gives 10.
  if (value.is_number_integer()) return value.get<int>();
  if (value.is_string())
    for (const auto& [known, number] : kConnectors)
      if (known == value.get<std::string>()) return number;
  where.Fail("connector: one of unknown, vga, dvi-d, dvi-i, hdmi-a, hdmi-b, displayport, edp, usb-c, mipi-dsi, or a "
             "number");
}

// Without a connector member the monitor counts as DisplayPort (15), which CarriesAux also treats
// as carrying AUX.
int Connector(const Node& node) { return node.Has("connector") ? ConnectorOf(node, node.Json()["connector"]) : 15; }

constexpr std::size_t kMostConnectorEntries = 4;

// Each entry may be a name or a number, as for connector. The limit of four is checked only after
// every entry has been parsed.
std::vector<int> ConnectorEntries(const Node& node) {
  std::vector<int> entries;
  node.Each("connector_entries", [&](const Node& entry) { entries.push_back(ConnectorOf(entry, entry.Json())); });
  if (entries.size() > kMostConnectorEntries) node.Fail("connector_entries: at most 4");
  return entries;
}

// Covers DisplayPort (15), eDP (16) and USB-C (18) from the table. LoadMonitor gives these a
// DisplayPort wire and every other connector a DDC wire.
bool CarriesAux(int connector) { return connector == 15 || connector == 16 || connector == 18; }

// LoadMonitor calls this only when panel_brightness is present. The range 0 to 100 always fits the
// uint8_t.
std::uint8_t PanelBrightness(const Node& node) {
  const std::int64_t level = node.Int("panel_brightness");
  if (level < 0 || level > 100) node.Fail("panel_brightness must be a whole number from 0 to 100");
  return static_cast<std::uint8_t>(level);
}

// MONITOR\<model>\{class}\<instance>: the part after the second backslash.
std::string DriverKeyOf(const std::string& deviceId) {
  // For example, MONITOR\ABC1234\{class}\0001 gives {class}\0001. With fewer than two backslashes
  // the result is empty, and LoadMonitor then leaves the driver key unset.
  const auto first = deviceId.find('\\');
  const auto second = first == std::string::npos ? first : deviceId.find('\\', first + 1);
  return second == std::string::npos ? std::string() : deviceId.substr(second + 1);
}

// device_id is read without a fallback, unlike the other members, and any member not in the list
// is refused.
Monitor LoadMonitor(const Node& node) {
  node.AllowOnly({"device_id", "name", "active", "attached", "signal", "target_mode", "manufacturer", "index",
                  "logical_adapter", "type", "output_type", "connector", "info_mask", "sink_oui", "branch_oui", "dpcd",
                  "i2c", "ddcci", "vcp", "vcp_texts", "capabilities", "edid", "friendly_name",
                   "driver_key", "edid_value_type", "hdr", "panel_brightness", "connector_entries", "cui_type"});
  Monitor monitor;
  monitor.deviceId = node.String("device_id");
  monitor.name = node.String("name", monitor.name);
  monitor.active = node.Bool("active", monitor.active);
  monitor.attached = node.Bool("attached", monitor.attached);
  if (auto signal = node.Child("signal")) monitor.signal = LoadSignal(*signal);
  monitor.listsTargetMode = node.Bool("target_mode", monitor.listsTargetMode);
  if (node.Has("friendly_name")) monitor.friendlyName = node.String("friendly_name");
  // An explicit driver_key wins over one derived from the device id. Whichever source is used, an
  // empty result becomes no key at all on the next line.
  monitor.driverKey = node.Has("driver_key") ? node.String("driver_key") : DriverKeyOf(monitor.deviceId);
  if (monitor.driverKey->empty()) monitor.driverKey.reset();
  monitor.edidValueType = UInt32(node, "edid_value_type", monitor.edidValueType);
  if (node.Has("panel_brightness")) monitor.panelBrightness = PanelBrightness(node);
  // Without an hdr member both flags keep their defaults. Enabling HDR on a monitor that does not
  // support it is refused.
  if (auto hdr = node.Child("hdr")) {
    hdr->AllowOnly({"supported", "enabled"});
    monitor.hdrSupported = hdr->Bool("supported", false);
    monitor.hdrEnabled = hdr->Bool("enabled", false);
    if (monitor.hdrEnabled && !monitor.hdrSupported) hdr->Fail("enabled needs supported");
  }
  monitor.manufacturer = node.String("manufacturer", "");
  // The value -1 means unset: AssignDefaults later replaces the display index with the monitor's
  // position in its output and the logical adapter with the output's ADL index.
  monitor.displayIndex = static_cast<int>(node.Int("index", -1));
  monitor.logicalAdapterIndex = static_cast<int>(node.Int("logical_adapter", -1));
  monitor.type = static_cast<int>(node.Int("type", 0));
  monitor.outputType = static_cast<int>(node.Int("output_type", 0));
  monitor.connector = Connector(node);
  monitor.connectorEntries = ConnectorEntries(node);
  if (node.Has("cui_type")) monitor.cuiType = UInt32(node, "cui_type", 0);
  monitor.infoMask = static_cast<int>(node.Int("info_mask", 3));
  // Each monitor gets its own link, unnamed until AssignDefaults renames it. The wire follows the
  // connector, and the link then reads its own members from this same node.
  monitor.link = std::make_shared<DisplayLink>(
      "", CarriesAux(monitor.connector) ? DisplayLink::Wire::DisplayPort : DisplayLink::Wire::Ddc);
  monitor.link->Load(node);
  return monitor;
}

// A missing refresh is 60, and a missing width or height is 0.
OfferedMode LoadMode(const Node& node) {
  node.AllowOnly({"width", "height", "refresh"});
  return {UInt32(node, "width", 0), UInt32(node, "height", 0), UInt32(node, "refresh", 60)};
}

// An adl_index of -1 and an empty name mark values that AssignDefaults fills in later. A given
// position pins the desktop origin; without one, AssignDesktops lays the desktop out. Whether at
// most one output is primary is checked in Displays::Load.
Output LoadOutput(const Node& node) {
  node.AllowOnly({"name", "attached", "primary", "position", "adl_index", "monitors", "modes"});
  Output output;
  output.adlIndex = static_cast<int>(node.Int("adl_index", -1));
  output.gdiName = node.String("name", "");
  output.attachedToDesktop = node.Bool("attached", output.attachedToDesktop);
  output.primary = node.Bool("primary", false);
  if (output.primary && !output.attachedToDesktop) node.Fail("a primary output must be attached to the desktop");
  if (auto position = node.Child("position")) {
    position->AllowOnly({"x", "y"});
    output.position = {static_cast<std::int32_t>(position->Int("x")), static_cast<std::int32_t>(position->Int("y"))};
  }
  node.Each("monitors", [&](const Node& m) { output.monitors.push_back(LoadMonitor(m)); });
  node.Each("modes", [&](const Node& m) { output.modes.push_back(LoadMode(m)); });
  return output;
}

Adapter LoadAdapter(const Node& node) {
  node.AllowOnly({"description", "device_id", "luid", "luid_high", "gpu", "pci", "igcl_index", "outputs"});
  Adapter adapter;
  adapter.description = node.String("description");
  adapter.deviceId = node.String("device_id", "");
  adapter.luid.low = UInt32(node, "luid", 0);
  // luid_high is signed, so it is range-checked as an int32 rather than read through UInt32.
  const std::int64_t high = node.Int("luid_high", 0);
  if (high < std::numeric_limits<std::int32_t>::min() || high > std::numeric_limits<std::int32_t>::max())
    node.Fail("luid_high must be a whole number from -2147483648 to 2147483647");
  adapter.luid.high = static_cast<std::int32_t>(high);
  adapter.gpu = node.String("gpu", "");
  // An empty gpu is allowed; AssignDefaults later guesses the kind from the description.
  if (!adapter.gpu.empty() && adapter.gpu != "nvidia" && adapter.gpu != "intel" && adapter.gpu != "amd" &&
      adapter.gpu != "none")
    node.Fail("gpu: one of nvidia, intel, amd, none");
  if (auto pci = node.Child("pci")) {
    pci->AllowOnly({"bus", "device", "function", "vendor_id"});
    adapter.pci = {static_cast<int>(pci->Int("bus", 0)), static_cast<int>(pci->Int("device", 0)),
                   static_cast<int>(pci->Int("function", 0)), static_cast<int>(NumberOrHexText(*pci, "vendor_id", 0))};
  }
  // An igcl_index of -1 lets AssignDefaults number this adapter among the Intel adapters.
  adapter.controlLibraryIndex = static_cast<int>(node.Int("igcl_index", -1));
  node.Each("outputs", [&](const Node& o) { adapter.outputs.push_back(LoadOutput(o)); });
  return adapter;
}

// By the first maker the description names, as a user reads it.
std::string GpuOf(const std::string& description) {
  // Works on a lower-cased copy and tries the kinds in the fixed order intel, amd, nvidia. For
  // example, "AMD Radeon" gives amd, and a description containing none of the three gives none.
  std::string lower = description;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* kind : {"intel", "amd", "nvidia"})
    if (lower.find(kind) != std::string::npos) return kind;
  return "none";
}

// Returns the PCI vendor ids of the three makers; any other kind, none included, gives 0.
int MakerOf(const std::string& gpu) {
  if (gpu == "nvidia") return 0x10DE;
  if (gpu == "intel") return 0x8086;
  if (gpu == "amd") return 0x1002;
  return 0;
}

// Returns the first monitor whose active flag is set, or null when none is, as for an output with
// no monitors.
const Monitor* FirstActive(const Output& output) {
  const auto active = std::ranges::find_if(output.monitors, &Monitor::active);
  return active == output.monitors.end() ? nullptr : &*active;
}

// Each output offers its first active monitor's signal unless told otherwise;
// desktops stand where the tree puts them, else side by side, the primary at
// the origin and the others to its right in enumeration order.
void AssignDesktops(std::vector<Adapter>& adapters) {
  std::int32_t next = 0;
  // Makes two passes over every output: the primary pass runs first, so the primary takes x = 0
  // and the others continue from its right edge.
  for (bool primaryPass : {true, false})
    for (auto& adapter : adapters)
      for (auto& output : adapter.outputs) {
        const Monitor* shown = FirstActive(output);
        const VideoSignal signal = shown ? shown->signal : VideoSignal{};
        // The refresh is the whole part of the vsync fraction; for example, 60000/1001 gives 59. A
        // zero denominator gives 0 instead of dividing.
        const std::uint32_t refresh = signal.vsyncDenominator ? signal.vsyncNumerator / signal.vsyncDenominator : 0;
        // An output with no listed modes is given one mode matching its signal. This runs in both
        // passes, but only the first pass finds the list empty.
        if (output.modes.empty()) output.modes.push_back({signal.width, signal.height, refresh});
        // Skips outputs that belong to the other pass, and any output whose desktop already has a
        // width, so a placement made earlier stays.
        if (output.primary != primaryPass || output.desktop.width != 0) continue;
        // A pinned position wins; otherwise the desktop goes at (next, 0). stored starts out equal
        // to the desktop.
        const auto [x, y] = output.position.value_or(std::pair{next, 0});
        output.desktop = {signal.width, signal.height, refresh, x, y, 0, output.primary};
        output.stored = output.desktop;
        // Only an attached, unpinned output with an active monitor pushes later outputs right; for
        // example, a 1920-wide primary at 0 puts the next output at x = 1920.
        if (output.attachedToDesktop && shown && !output.position) next += static_cast<std::int32_t>(signal.width);
      }
}

// Fills defaults in one pass over the adapters in order, with some counters running across all
// adapters. It then names a primary if none was given and lays out the desktops.
void AssignDefaults(std::vector<Adapter>& adapters) {
  std::map<std::string, int> outputsOfKind;
  int intelAdapters = 0;
  int outputNumber = 0;
  Output* firstOnDesktop = nullptr;
  bool anyPrimary = false;
  for (std::size_t a = 0; a < adapters.size(); ++a) {
    Adapter& adapter = adapters[a];
    // A default LUID is replaced by 0x1000 plus the adapter's index, so each such adapter gets a
    // distinct low part.
    if (adapter.luid == Luid{}) adapter.luid.low = 0x1000 + static_cast<std::uint32_t>(a);
    if (adapter.gpu.empty()) adapter.gpu = GpuOf(adapter.description);
    if (adapter.pci.vendorId == 0) adapter.pci.vendorId = MakerOf(adapter.gpu);
    // Intel adapters without an igcl_index get the count of Intel adapters seen before them. That
    // count includes adapters that were given their own index.
    if (adapter.gpu == "intel" && adapter.controlLibraryIndex < 0) adapter.controlLibraryIndex = intelAdapters;
    if (adapter.gpu == "intel") ++intelAdapters;
    // Target ids restart at 0x100 for each adapter and run on across all of its outputs' monitors.
    std::uint32_t targetId = 0x100;
    for (std::size_t o = 0; o < adapter.outputs.size(); ++o) {
      Output& output = adapter.outputs[o];
      ++outputNumber;
      // An unnamed output takes \\.\DISPLAYn, where n counts every output across all adapters from
      // 1, named or not. For example, after an adapter with two outputs, the next adapter's first
      // output is DISPLAY3.
      if (output.gdiName.empty()) output.gdiName = "\\\\.\\DISPLAY" + std::to_string(outputNumber);
      output.sourceId = static_cast<std::uint32_t>(o);
      // If no output asked to be primary, the first attached output in enumeration order becomes
      // primary after the loop.
      if (output.attachedToDesktop && !firstOnDesktop) firstOnDesktop = &output;
      anyPrimary = anyPrimary || output.primary;
      // driverIndex numbers the outputs of each GPU kind across adapters; for example, two AMD
      // adapters with two outputs each give 0, 1, 2 and 3.
      output.driverIndex = outputsOfKind[adapter.gpu]++;
      if (output.adlIndex < 0) output.adlIndex = output.driverIndex;
      // Link names have the form kind/index/display, for example amd/0/1. The index is the ADL
      // index on AMD and the per-kind driver index on other kinds.
      const int linkAdapter = adapter.gpu == "amd" ? output.adlIndex : output.driverIndex;
      for (std::size_t m = 0; m < output.monitors.size(); ++m) {
        Monitor& monitor = output.monitors[m];
        monitor.targetId = targetId++;
        if (monitor.displayIndex < 0) monitor.displayIndex = static_cast<int>(m);
        if (monitor.logicalAdapterIndex < 0) monitor.logicalAdapterIndex = output.adlIndex;
        // Adapters handed to Set directly may come without links; such a monitor is given a
        // DisplayPort link so the rename below has something to act on.
        if (!monitor.link) monitor.link = std::make_shared<DisplayLink>("", DisplayLink::Wire::DisplayPort);
        monitor.link->Rename(adapter.gpu + "/" + std::to_string(linkAdapter) + "/" + std::to_string(monitor.displayIndex));
      }
    }
  }
  if (!anyPrimary && firstOnDesktop) firstOnDesktop->primary = true;
  // Desktops are laid out only after the primary is settled, because AssignDesktops places the
  // primary first.
  AssignDesktops(adapters);
}

// Registers the displays section: its loader parses into the singleton and its reset empties it.
const SectionRegistration kDisplaysSection{{"displays",
                                    [](const Node& node) { Displays::Get().Load(node); },
                                    [] { Displays::Get().Reset(); }}};

}  // namespace

Displays& Displays::Get() {
  World::Get();  // the machine description fills the displays
  static Displays* const displays = new Displays();  // used by modules while they unload
  return *displays;
}

// Returns a full copy taken under the lock, which the caller may keep or change freely.
std::vector<Adapter> Displays::Adapters() const {
  std::lock_guard lock(mutex_);
  return adapters_;
}

// The snapshot is built on the first request after a change and then shared. A caller's pointer
// keeps its old snapshot alive after tree_ is next reset.
std::shared_ptr<const std::vector<Adapter>> Displays::Tree() const {
  std::lock_guard lock(mutex_);
  if (!tree_) tree_ = std::make_shared<const std::vector<Adapter>>(adapters_);
  return tree_;
}

// Defaults are filled on the caller's vector before the lock is taken. Storing the new tree drops
// the cached snapshot.
void Displays::Set(std::vector<Adapter> adapters) {
  AssignDefaults(adapters);
  std::lock_guard lock(mutex_);
  adapters_ = std::move(adapters);
  tree_.reset();
}

// Makes the mode this output's desktop and primary flag, and drives every active monitor at it. An
// odd orientation swaps width and height, so 1920x1080 at orientation 1 gives a 1080x1920 signal.
// The frequency becomes a whole rate over 1; stored is left as it was.
void Output::Show(const DesktopMode& mode) {
  desktop = mode;
  primary = mode.primary;
  const bool turned = mode.orientation % 2 == 1;
  for (auto& monitor : monitors) {
    if (!monitor.active) continue;
    monitor.signal.width = turned ? mode.height : mode.width;
    monitor.signal.height = turned ? mode.width : mode.height;
    monitor.signal.vsyncNumerator = mode.frequency;
    monitor.signal.vsyncDenominator = 1;
  }
}

// The edit, the snapshot reset and the save all happen under one lock, so readers see the tree
// from before or after the edit, never during it. The settings file is rewritten after every
// change.
void Displays::Change(const std::function<void(std::vector<Adapter>&)>& change) {
  std::lock_guard lock(mutex_);
  change(adapters_);
  tree_.reset();
  SaveSettings();
}

void Displays::Load(const Node& section) {
  section.AllowOnly({"adapters", "settings_file", "color_profiles"});
  // Without color_profiles, the installed list is the single sRGB profile.
  auto installed = section.FileNames("color_profiles", {"sRGB Color Space Profile.icm"});
  std::vector<Adapter> adapters;
  section.Each("adapters", [&](const Node& a) { adapters.push_back(LoadAdapter(a)); });
  int primaries = 0;
  for (const auto& adapter : adapters)
    for (const auto& output : adapter.outputs) primaries += output.primary;
  // The single-primary rule is checked over all adapters here, before Set adds a primary when none
  // was given.
  if (primaries > 1) section.Fail("only one output can be primary");
  // Set takes and releases the lock itself, so it must run before the lock below is taken.
  // LoadSettings then reads the file over the defaulted tree.
  Set(std::move(adapters));
  std::lock_guard lock(mutex_);
  settingsFile_ = section.String("settings_file", "");
  installedColorProfiles_ = std::move(installed);
  LoadSettings();
  // The snapshot is dropped again because LoadSettings changed adapters_ after Set had already
  // reset it.
  tree_.reset();
}

// Collects the level of every panel that has one, in adapter, output and monitor order.
std::vector<std::uint8_t> Displays::PanelLevels() const {
  std::lock_guard lock(mutex_);
  std::vector<std::uint8_t> levels;
  for (const auto& adapter : adapters_)
    for (const auto& output : adapter.outputs)
      for (const auto& monitor : output.monitors)
        if (monitor.panelBrightness) levels.push_back(*monitor.panelBrightness);
  return levels;
}

std::vector<std::string> Displays::InstalledColorProfiles() const {
  std::lock_guard lock(mutex_);
  return installedColorProfiles_;
}

// Leaves settingsFile_ empty, so later changes write no file until a Load names one again.
void Displays::Reset() {
  std::lock_guard lock(mutex_);
  adapters_.clear();
  tree_.reset();
  installedColorProfiles_.clear();
  settingsFile_.clear();
}

}  // namespace sim
