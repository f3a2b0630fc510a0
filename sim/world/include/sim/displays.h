// The simulated PC's displays, as one tree: graphics adapters, the outputs of
// each adapter (one Windows display source each, \\.\DISPLAYn), and the
// monitors behind each output. The display-configuration paths follow from
// the tree: one per active monitor on an output that is on the desktop.
//
// Each adapter is one GPU of a kind ("nvidia", "intel", "amd" or "none"),
// whose driver reaches the monitors of its outputs. A monitor's far end (its
// DDC/CI side, EDID, the I2C slaves and DPCD behind it) is a DisplayLink that
// every copy of the tree shares, so the Windows display calls, the simulated
// drivers and the plug-ins all reach one monitor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/description.h"
#include "sim/display_link.h"
#include "sim/export.h"

namespace sim {

struct Luid {
  std::uint32_t low = 0;
  std::int32_t high = 0;
  friend bool operator==(const Luid&, const Luid&) = default;
};

// What an output sends a monitor: the active size and the vertical refresh
// rate as a fraction, as the display configuration reports them.
struct VideoSignal {
  std::uint32_t width = 1920;
  std::uint32_t height = 1080;
  std::uint32_t vsyncNumerator = 60;
  std::uint32_t vsyncDenominator = 1;
};

// One mode an output offers, in its unrotated (landscape) form.
struct OfferedMode {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t frequency = 0;
  friend bool operator==(const OfferedMode&, const OfferedMode&) = default;
};

// An output's place on the desktop: its size as the desktop sees it (the
// width and height exchanged while it is turned by 90 or 270 degrees), its
// refresh rate, position and orientation (0 to 3, quarter turns).
struct DesktopMode {
  std::uint32_t width = 0;  // 0: unset, assigned from the first active monitor
  std::uint32_t height = 0;
  std::uint32_t frequency = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t orientation = 0;
  bool primary = false;
  friend bool operator==(const DesktopMode&, const DesktopMode&) = default;
};

struct Monitor {
  std::string deviceId;  // MONITOR\<PNP id and product>\{class guid}\<instance>
  std::string name = "Generic PnP Monitor";
  bool active = true;    // driven by its output
  bool attached = true;  // connected to its output
  VideoSignal signal;
  // The display configuration lists the target mode of this monitor's path.
  bool listsTargetMode = true;
  std::uint32_t targetId = 0;  // assigned: 0x100 upwards on each adapter
  // As SetupAPI lists the monitor device: its friendly name (none by
  // default, as Windows gives monitors) and its driver key (by default the
  // device id after its second backslash; empty: none).
  std::optional<std::string> friendlyName;
  std::optional<std::string> driverKey;
  // The registry type of the "EDID" value of its hardware key: REG_BINARY (3)
  // unless a tool that rewrote the value left another.
  std::uint32_t edidValueType = 3;
  // A panel whose brightness Windows controls (WMI's monitor brightness
  // classes): its level in percent; none for a monitor it does not.
  std::optional<std::uint8_t> panelBrightness;
  // Advanced colour (HDR): whether the display offers it, and whether it is on.
  bool hdrSupported = false;
  bool hdrEnabled = false;

  // As the AMD Display Library reports it.
  std::string manufacturer;
  int displayIndex = -1;         // assigned: the monitor's position on its output
  int logicalAdapterIndex = -1;  // assigned: the output's ADL adapter index
  int type = 0;
  int outputType = 0;
  int connector = 15;            // the library's connector number; DisplayPort by default
  // The connector entries NVAPI lists for its output, in the same numbers
  // (at most 4); empty: `connector` alone.
  std::vector<int> connectorEntries;
  // The device type the Intel CUI object reports; none: the one its connector gives.
  std::optional<std::uint32_t> cuiType;
  int infoMask = 3;
  std::shared_ptr<DisplayLink> link;  // assigned when null
};

struct Output {
  std::string gdiName;  // assigned when empty: \\.\DISPLAYn, n counting all outputs from 1
  bool attachedToDesktop = true;
  bool primary = false;  // assigned to the first output on the desktop when none is
  // Top-left corner of its first desktop area; unset: the primary at the
  // origin, the others to its right in enumeration order.
  std::optional<std::pair<std::int32_t, std::int32_t>> position;
  std::uint32_t sourceId = 0;  // assigned: the output's position on its adapter
  int driverIndex = 0;  // assigned: the output's position among the outputs of its GPU kind
  int adlIndex = -1;    // AMD: the ADL adapter index; assigned: driverIndex
  std::vector<Monitor> monitors;
  // The modes it offers; assigned when empty: the first active monitor's signal.
  std::vector<OfferedMode> modes;
  // What the desktop shows now (its `primary` follows `primary` above), and
  // what the registry holds for the next full apply.
  DesktopMode desktop;
  DesktopMode stored;
  // Colour profiles associated with it (installed file names) and its
  // default one (empty: none).
  std::vector<std::string> colorProfiles;
  std::string defaultColorProfile;

  // Puts `mode` on the desktop: the output becomes primary or not as it says,
  // and its active monitors receive the unrotated size at its refresh rate.
  void Show(const DesktopMode& mode);

  // The monitor the graphics driver reaches: the first active one, else the
  // first; null without monitors.
  const Monitor* Reached() const {
    for (const auto& m : monitors)
      if (m.active) return &m;
    return monitors.empty() ? nullptr : &monitors.front();
  }
};

struct PciLocation {
  int bus = 0;
  int device = 0;
  int function = 0;
  int vendorId = 0;  // assigned when 0: the GPU kind's maker
};

struct Adapter {
  std::string description;
  std::string deviceId;  // PCI\VEN_xxxx&DEV_xxxx...
  Luid luid;             // assigned when zero: 0x1000 + the adapter's position
  std::string gpu;       // assigned when empty: by the maker the description names
  PciLocation pci;
  // Intel: where the Control Library lists it among its device adapters (a
  // driver may list them in an order of its own); ties in tree order.
  // Assigned when negative: its position among the Intel adapters.
  int controlLibraryIndex = -1;
  std::vector<Output> outputs;
};

// A monitor's link is named "<gpu>/<adapter>/<display>": the output's
// driverIndex (on AMD its ADL adapter index) and the monitor's displayIndex.

class SIMPC_API Displays {
 public:
  static Displays& Get();

  std::vector<Adapter> Adapters() const;
  // The same tree, shared and never changed (a change makes a new one): for
  // the drivers, which look the tree up on every call.
  std::shared_ptr<const std::vector<Adapter>> Tree() const;
  // The levels of the panels whose brightness Windows controls, in tree order.
  std::vector<std::uint8_t> PanelLevels() const;
  // The colour profiles installed on the machine, by file name.
  std::vector<std::string> InstalledColorProfiles() const;
  // Replaces the whole tree and assigns what was left unset.
  void Set(std::vector<Adapter> adapters);

  // Changes the tree in one step and keeps the outputs' desktop settings in
  // the settings file, so that the next process sees them.
  void Change(const std::function<void(std::vector<Adapter>&)>& change);

  void Load(const Node& section);
  void Reset();

 private:
  Displays() = default;
  void LoadSettings();
  void SaveSettings() const;
  mutable std::mutex mutex_;
  std::vector<Adapter> adapters_;
  mutable std::shared_ptr<const std::vector<Adapter>> tree_;  // null: not taken since the last change
  std::vector<std::string> installedColorProfiles_;
  std::string settingsFile_;  // host path; empty: settings last as long as the process
};

}  // namespace sim
