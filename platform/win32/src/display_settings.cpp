// Display modes of the simulated outputs and their changes. A change stored
// with CDS_NORESET waits in the registry until a full apply (null device and
// mode) puts every stored setting on the desktop at once.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "injected_fault.h"
#include "layer.h"
#include "sim/displays.h"
#include "sim/world.h"

namespace {

// A flag outside this set makes ChangeDisplaySettingsExW answer DISP_CHANGE_BADFLAGS.
constexpr DWORD kKnownFlags =
    CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN | CDS_GLOBAL | CDS_SET_PRIMARY | CDS_NORESET | CDS_RESET;

// The output a device name names; a null name is the primary display.
sim::Output* FindOutput(std::vector<sim::Adapter>& adapters, LPCWSTR name) {
  // Finds the first output whose GDI name matches without regard to case. With a null name, it
  // finds the first output marked primary.
  for (auto& adapter : adapters)
    for (auto& output : adapter.outputs)
      if (name ? winapi::SameIgnoringCase(name, winapi::Widen(output.gdiName)) : output.primary) return &output;
  return nullptr;
}

// DMDO_90 and DMDO_270 are the odd orientations, the ones that swap width and height.
bool Turned(DWORD orientation) { return orientation % 2 == 1; }

// The offered mode as the desktop shows it at an orientation.
sim::OfferedMode AsShown(const sim::OfferedMode& mode, DWORD orientation) {
  // For example, an offered 1920x1080 at DMDO_90 shows as 1080x1920, with its frequency kept.
  return Turned(orientation) ? sim::OfferedMode{mode.height, mode.width, mode.frequency} : mode;
}

void Fill(DEVMODEW& record, const std::string& name, DWORD width, DWORD height, DWORD frequency) {
  // dmSize is kept and everything else is zeroed. Position and orientation stay unset unless the
  // caller adds them.
  const WORD size = record.dmSize;
  record = DEVMODEW{};
  record.dmSize = size;
  winapi::CopyCut<WCHAR>(winapi::Widen(name), record.dmDeviceName, CCHDEVICENAME);
  record.dmBitsPerPel = 32;
  record.dmPelsWidth = width;
  record.dmPelsHeight = height;
  record.dmDisplayFrequency = frequency;
  record.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
}

// The record's marked fields over the output's current settings; the size
// must be one the output offers at the resulting orientation.
std::optional<sim::DesktopMode> Requested(const sim::Output& output, const DEVMODEW& record) {
  // Fields the record does not mark keep the output's current desktop values.
  sim::DesktopMode mode = output.desktop;
  if (record.dmFields & DM_DISPLAYORIENTATION) mode.orientation = record.dmDisplayOrientation;
  // Checked after the merge, so an orientation past DMDO_270 is refused whether it came from the
  // record or not.
  if (mode.orientation > DMDO_270) return std::nullopt;
  if (record.dmFields & DM_PELSWIDTH) mode.width = record.dmPelsWidth;
  if (record.dmFields & DM_PELSHEIGHT) mode.height = record.dmPelsHeight;
  if (record.dmFields & DM_POSITION) {
    mode.x = record.dmPosition.x;
    mode.y = record.dmPosition.y;
  }
  // A frequency of 0 or 1 counts as not given.
  const bool frequencyGiven = (record.dmFields & DM_DISPLAYFREQUENCY) && record.dmDisplayFrequency > 1;
  const sim::OfferedMode* match = nullptr;
  for (const auto& offered : output.modes) {
    // Sizes are compared as shown at the requested orientation, so a turned request has its width
    // and height swapped.
    const sim::OfferedMode shown = AsShown(offered, mode.orientation);
    if (shown.width != mode.width || shown.height != mode.height) continue;
    if (frequencyGiven && offered.frequency != record.dmDisplayFrequency) continue;
    // The first matching mode wins unless a later one has the current frequency. Example: with
    // 1920x1080 offered at 60 and 144 and no frequency given, current 144 picks 144, but current
    // 75 picks 60.
    if (!match || offered.frequency == mode.frequency) match = &offered;
  }
  if (!match) return std::nullopt;
  mode.frequency = match->frequency;
  return mode;
}

// `which` selects the stored or the desktop mode. That mode's primary flag is set on every output
// and is true only for `chosen`.
void MakePrimary(std::vector<sim::Adapter>& adapters, const sim::Output& chosen, sim::DesktopMode sim::Output::*which) {
  for (auto& adapter : adapters)
    for (auto& output : adapter.outputs) (output.*which).primary = &output == &chosen;
}

LONG Change(std::vector<sim::Adapter>& adapters, LPCWSTR name, const DEVMODEW* record, DWORD flags) {
  // Null name and null record apply every output's stored settings.
  if (!name && !record) {  // the full apply of what the registry holds
    for (auto& adapter : adapters)
      for (auto& output : adapter.outputs) output.Show(output.stored);
    return DISP_CHANGE_SUCCESSFUL;
  }
  sim::Output* output = FindOutput(adapters, name);
  if (!output) return DISP_CHANGE_BADPARAM;
  // With a name and no record, only that output's stored settings are shown.
  if (!record) {  // this output's stored settings
    output->Show(output->stored);
    return DISP_CHANGE_SUCCESSFUL;
  }
  if (record->dmSize < sizeof(DEVMODEW)) return DISP_CHANGE_BADPARAM;
  // An output that is off the desktop cannot be changed here.
  if (!output->attachedToDesktop) return DISP_CHANGE_FAILED;
  std::optional<sim::DesktopMode> mode = Requested(*output, *record);
  if (!mode) return DISP_CHANGE_BADMODE;
  // CDS_TEST stops after validation, before the stored or desktop settings are touched.
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  if (flags & CDS_UPDATEREGISTRY) {
    // The stored primary flag is kept, because a mode from Requested carries the desktop's flag.
    const bool primary = output->stored.primary;
    output->stored = *mode;
    output->stored.primary = primary;
    if (flags & CDS_SET_PRIMARY) MakePrimary(adapters, *output, &sim::Output::stored);
  }
  // With CDS_NORESET, the mode waits in `stored` for a later apply.
  if (!(flags & CDS_NORESET)) {
    output->Show(*mode);
    if (flags & CDS_SET_PRIMARY) {
      MakePrimary(adapters, *output, &sim::Output::desktop);
      // Output.primary is made to follow desktop.primary, so FindOutput with a null name finds the
      // new primary.
      for (auto& adapter : adapters)
        for (auto& other : adapter.outputs) other.primary = other.desktop.primary;
    }
  }
  return DISP_CHANGE_SUCCESSFUL;
}

}  // namespace

// ENUM_CURRENT_SETTINGS reads the desktop and ENUM_REGISTRY_SETTINGS the stored settings, both
// with position and orientation. Any other number indexes the offered modes.
extern "C" BOOL WINAPI EnumDisplaySettingsW(LPCWSTR deviceName, DWORD modeNum, DEVMODEW* devMode) {
  if (!devMode) return winapi::Fail(ERROR_INVALID_PARAMETER, FALSE);
  auto adapters = sim::Displays::Get().Adapters();
  const sim::Output* output = FindOutput(adapters, deviceName);
  if (!output) return winapi::Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (auto error = winapi::InjectedError("display.enum_settings")) return winapi::Fail(*error, FALSE);
  if (modeNum == ENUM_CURRENT_SETTINGS || modeNum == ENUM_REGISTRY_SETTINGS) {
    // An output off the desktop has neither current nor stored settings. It answers FALSE without
    // a last error.
    if (!output->attachedToDesktop) return FALSE;
    const sim::DesktopMode& mode = modeNum == ENUM_CURRENT_SETTINGS ? output->desktop : output->stored;
    Fill(*devMode, output->gdiName, mode.width, mode.height, mode.frequency);
    devMode->dmFields |= DM_POSITION | DM_DISPLAYORIENTATION;
    devMode->dmPosition = POINTL{mode.x, mode.y};
    devMode->dmDisplayOrientation = mode.orientation;
    return TRUE;
  }
  if (modeNum >= output->modes.size()) return FALSE;
  // Offered modes are shown at the current orientation, the same way Requested compares sizes.
  const sim::OfferedMode shown = AsShown(output->modes[modeNum], output->desktop.orientation);
  Fill(*devMode, output->gdiName, shown.width, shown.height, shown.frequency);
  return TRUE;
}

extern "C" LONG WINAPI ChangeDisplaySettingsExW(LPCWSTR deviceName, DEVMODEW* devMode, HWND hwnd, DWORD flags,
                                                LPVOID param) {
  // hwnd and param must be null.
  if (hwnd || param) return DISP_CHANGE_BADPARAM;
  // CDS_NORESET without CDS_UPDATEREGISTRY would neither store nor show the mode.
  if ((flags & ~kKnownFlags) || ((flags & CDS_NORESET) && !(flags & CDS_UPDATEREGISTRY))) return DISP_CHANGE_BADFLAGS;
  // An injected code answers before anything changes.
  if (auto injected = winapi::InjectedCode<LONG>("display.change_settings", DISP_CHANGE_FAILED)) return *injected;
  LONG result = DISP_CHANGE_SUCCESSFUL;
  sim::Displays::Get().Change([&](std::vector<sim::Adapter>& adapters) {
    result = Change(adapters, deviceName, devMode, flags);
  });
  return result;
}
