#include "display_adapter.h"

#include <map>
#include <set>
#include <tuple>

#include "display_paths.h"
#include "field_text.h"

namespace {

// The adapter of every GDI source that some path names, by the source's name.
// Every path, inactive ones too, since an output off the desktop still counts
// among its adapter's outputs.
std::optional<std::map<std::wstring, LUID>> SourceAdapters() {
  DisplayPaths config;
  if (ReadDisplayPaths(QDC_ALL_PATHS, config)) return std::nullopt;
  std::map<std::wstring, LUID> adapters;
  std::set<std::tuple<DWORD, LONG, UINT32>> asked;  // a source is on one path per target
  for (const auto& path : config.paths) {
    const LUID luid = path.sourceInfo.adapterId;
    const UINT32 id = path.sourceInfo.id;
    if (!asked.emplace(luid.LowPart, luid.HighPart, id).second) continue;
    auto source = DeviceRequest<DISPLAYCONFIG_SOURCE_DEVICE_NAME>(DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME,
                                                                 luid, id);
    if (DisplayConfigGetDeviceInfo(&source.header) != ERROR_SUCCESS) return std::nullopt;
    adapters.emplace(FieldText(source.viewGdiDeviceName), luid);
  }
  return adapters;
}

}  // namespace

std::optional<DisplayAdapterPlace> FindDisplayAdapter(const std::wstring& gdiName) {
  const auto adapters = SourceAdapters();
  if (!adapters) return std::nullopt;
  const auto wanted = adapters->find(gdiName);
  if (wanted == adapters->end()) return std::nullopt;
  int before = 0;
  for (DWORD i = 0;; ++i) {
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    if (!EnumDisplayDevicesW(nullptr, i, &device, 0)) return std::nullopt;
    const std::wstring name = FieldText(device.DeviceName);
    if (name == gdiName) return DisplayAdapterPlace{wanted->second, before};
    const auto known = adapters->find(name);
    if (known != adapters->end() && SameAdapter(known->second, wanted->second)) ++before;
  }
}
