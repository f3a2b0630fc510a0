#include "display_adapter.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "display_paths.h"
#include "field_text.h"

namespace {

// The sources of the display configuration: the adapter of every source that
// some path names, by the source's GDI name, and the adapters with a source
// whose name could not be read.
struct Sources {
  std::map<std::wstring, LUID> named;
  std::vector<LUID> withUnnamed;
};

// Every path, inactive ones too, since an output off the desktop still counts
// among its adapter's outputs.
std::optional<Sources> ReadSources() {
  DisplayPaths config;
  if (ReadDisplayPaths(QDC_ALL_PATHS, config)) return std::nullopt;
  Sources sources;
  std::set<std::tuple<DWORD, LONG, UINT32>> asked;  // a source is on one path per target
  for (const auto& path : config.paths) {
    const LUID luid = path.sourceInfo.adapterId;
    const UINT32 id = path.sourceInfo.id;
    if (!asked.emplace(luid.LowPart, luid.HighPart, id).second) continue;
    auto source = DeviceRequest<DISPLAYCONFIG_SOURCE_DEVICE_NAME>(DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME,
                                                                 luid, id);
    if (DisplayConfigGetDeviceInfo(&source.header) == ERROR_SUCCESS)
      sources.named.emplace(FieldText(source.viewGdiDeviceName), luid);
    else
      sources.withUnnamed.push_back(luid);
  }
  return sources;
}

}  // namespace

std::optional<DisplayAdapterPlace> FindDisplayAdapter(const std::wstring& gdiName) {
  const auto sources = ReadSources();
  if (!sources) return std::nullopt;
  const auto wanted = sources->named.find(gdiName);
  if (wanted == sources->named.end()) return std::nullopt;
  const LUID adapter = wanted->second;
  const bool adapterHasUnnamed = std::ranges::any_of(
      sources->withUnnamed, [&](const LUID& luid) { return SameAdapter(luid, adapter); });
  int before = 0;
  for (DWORD i = 0;; ++i) {
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    if (!EnumDisplayDevicesW(nullptr, i, &device, 0)) return std::nullopt;
    const std::wstring name = FieldText(device.DeviceName);
    if (name == gdiName) return DisplayAdapterPlace{adapter, before};
    const auto known = sources->named.find(name);
    if (known != sources->named.end()) {
      if (SameAdapter(known->second, adapter)) ++before;
    } else if (adapterHasUnnamed) {
      // This device may be the adapter's source without a name: the
      // position is not known.
      return std::nullopt;
    }
  }
}
