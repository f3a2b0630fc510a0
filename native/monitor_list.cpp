// The monitor list and the monitor-id table behind the driver requests.
#include "config_file.h"
#include "monitor_edid_details.h"
#include "monitors.h"
#include "text_conversion.h"

namespace {

// The brand marker that HoldsBrandId searches for in descriptions and models.
constexpr wchar_t kBrandId[] = DISPLAYKIT_BRAND_ID;

// The part of the id between its first and second backslash.
std::wstring ModelText(const std::wstring& id) {
  // For "MONITOR\XYZ\0001" this returns "XYZ"; with a single backslash everything after it, with
  // none the whole id.
  const auto first = id.find(L'\\');
  if (first == std::wstring::npos) return id;
  const auto second = id.find(L'\\', first + 1);
  return id.substr(first + 1, second == std::wstring::npos ? std::wstring::npos : second - first - 1);
}

// The id's last segment, cut or padded with zeros to eight characters.
std::string MakeSerialText(const std::wstring& id) {
  const auto last = id.rfind(L'\\');
  // An empty id, as from an adapter without an active monitor, gets the fixed serial.
  if (id.empty() || last == std::wstring::npos) return "00000001";
  std::wstring segment = id.substr(last + 1);
  // Keeps the last eight characters, so "123456789" becomes "23456789", and "0001" is padded to
  // "00000001".
  if (segment.size() > 8) segment.erase(0, segment.size() - 8);
  segment.insert(0, 8 - segment.size(), L'0');
  return WStringToUtf8(segment);
}

bool HoldsBrandId(const std::wstring& text) { return text.find(kBrandId) != std::wstring::npos; }

}  // namespace

std::wstring QLMMonitors::GetMonitors() {
  std::lock_guard lock(mutex_);
  // The table is rebuilt, so CheckMonitorId knows only the monitors of this latest list.
  ClearError();
  monitorIds_.clear();
  nlohmann::json list;
  WalkMonitors([&](const MonitorLocation& at) {
    nlohmann::json entry;
    entry["id"] = WStringToUtf8(at.monitorId);
    // The adapter's description is used when the monitor has none; the brand test reads this same
    // text.
    const std::wstring& specifications = at.monitorDescription.empty() ? at.adapterDescription : at.monitorDescription;
    entry["specifications"] = WStringToUtf8(specifications);
    const std::wstring model = ModelText(at.monitorId);
    entry["model"] = WStringToUtf8(model);
    int width = 0, height = 0, refreshRate = 0;
    GetActiveSignalResolution(at.adapterName, width, height, refreshRate);
    entry["resolution"] = std::to_string(width) + "x" + std::to_string(height);
    entry["refreshrate"] = refreshRate;
    entry["sensitive"] = 0;
    const int brandMark = HoldsBrandId(specifications) || HoldsBrandId(model) ? 1 : 0;
    entry["isqlm"] = brandMark;
    // emplace keeps the first mark when an id repeats, as the empty id of several adapters without
    // an active monitor does.
    monitorIds_.emplace(at.monitorId, brandMark);
    // at() throws for a kind outside the table; GetGpuKind yields only its four keys.
    entry["gpu"] = WStringToUtf8(GpuVendorNames.at(at.gpuKind));
    entry["gputype"] = WStringToUtf8(at.adapterDescription);
    entry["sn"] = MakeSerialText(at.monitorId);
    // Runs last, so the EDID model and serial overwrite those taken from the id.
    AddEdidDetails(entry, at);
    list.push_back(std::move(entry));
    return true;
  });
  return Utf8ToWString(CompactJson(list));
}

bool QLMMonitors::CheckMonitorId(const std::wstring& id) {
  std::lock_guard lock(mutex_);
  if (monitorIds_.empty()) {
    SetError(L"Monitor list is empty. ");
    return false;
  }
  const auto found = monitorIds_.find(id);
  if (found == monitorIds_.end()) {
    SetError(L"Monitor ID not found: " + id);
    return false;
  }
  if (found->second != 1) {
    SetError(L"Monitor ID is not QLM: " + id);
    return false;
  }
  return true;
}

std::optional<MonitorLocation> QLMMonitors::FindMonitorById(const std::wstring& id) const {
  std::optional<MonitorLocation> found;
  WalkMonitors([&](const MonitorLocation& at) {
    if (at.monitorId != id) return true;
    found = at;
    return false;
  });
  return found;
}
