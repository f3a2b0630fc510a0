// Whether an ICC profile is applied to a monitor, kept in config.json, and
// applying it through the Windows Color System.
#include <windows.h>
#include <icm.h>

#include "config_file.h"
#include "first_device_walk.h"
#include "module_directory.h"
#include "monitors.h"
#include "platform/host_path.h"
#include "platform/input_file.h"
#include "text_conversion.h"

namespace {

// A drive and a path ("C:\...") anywhere, or a share ("\\server\...").
bool IsFullPath(const std::wstring& name) { return name.find(L":\\") != std::wstring::npos || name.starts_with(L"\\\\"); }

// Opened by its wide path, so that a name outside the ANSI code page opens
// too; only a file opens, as a FIFO would wait for a writer for ever.
bool Opens(const std::wstring& path) {
  return platform::OpenInputFile(platform::HostPath(std::wstring_view(path))).is_open();
}

}  // namespace

bool QLMMonitors::SetUseICCProfile(const std::wstring& id, int value) {
  std::lock_guard lock(mutex_);
  ClearError();
  // A document that is no object, or members of another type where objects
  // belong, give way to objects: the choice asked for is what is kept.
  nlohmann::json document = config_.is_object() ? config_ : nlohmann::json::object();
  nlohmann::json& monitors = document["monitors"];
  if (!monitors.is_object()) monitors = nlohmann::json::object();
  nlohmann::json& entry = monitors[WStringToUtf8(id)];
  if (!entry.is_object()) entry = nlohmann::json::object();
  entry["use_icc_profile"] = value;
  if (configPath_.empty() || !WriteConfigFile(configPath_, document)) {
    SetError(L"SetUseICCProfile open config file failed: " + GetModuleDirectory() + L"\\config.json");
    return false;
  }
  config_ = std::move(document);
  return true;
}

bool QLMMonitors::UseICCProfile(const std::wstring& id, const std::wstring& profileName) {
  std::lock_guard lock(mutex_);
  ClearError();
  const nlohmann::json* entry = nullptr;
  if (config_.is_object() && config_.contains("monitors") && config_["monitors"].is_object()) {
    const auto found = config_["monitors"].find(WStringToUtf8(id));
    if (found != config_["monitors"].end()) entry = &*found;
  }
  if (!entry) {
    SetError(L"UseICCProfile monitorId not found in config: " + id);
    return false;
  }
  // Only the integer 1 asks for the profile; anything else, a missing or
  // non-numeric member included, does not.
  const bool wanted = entry->is_object() && entry->contains("use_icc_profile") &&
                      (*entry)["use_icc_profile"].is_number_integer() && (*entry)["use_icc_profile"].get<long long>() == 1;
  if (!wanted) return true;
  DISPLAY_DEVICEW adapter{};
  if (!FindFirstDevice(id, adapter)) return true;

  if (IsFullPath(profileName)) {
    if (!Opens(profileName)) {
      SetError(L"UseICCProfile icc file not found: " + profileName);
      return false;
    }
  } else {
    const std::wstring besideLibrary = GetModuleDirectory() + L"\\" + profileName;
    if (!Opens(besideLibrary)) {
      SetError(L"UseICCProfile icc source file not found: " + besideLibrary);
      return false;
    }
  }
  if (!WcsSetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE_SYSTEM_WIDE, adapter.DeviceName, CPT_ICC,
                                 CPST_RGB_WORKING_SPACE, 0, profileName.c_str())) {
    DisassociateColorProfileFromDeviceW(nullptr, profileName.c_str(), adapter.DeviceName);
    if (!AssociateColorProfileWithDeviceW(nullptr, profileName.c_str(), adapter.DeviceName)) return false;
  }
  ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, CDS_UPDATEREGISTRY, nullptr);
  ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
  return true;
}
