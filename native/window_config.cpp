// The per-program window settings: the "WinConfig" member of config.json.
#include "config_file.h"
#include "logging.h"
#include "monitors.h"
#include "text_conversion.h"

namespace {
constexpr char kWinConfig[] = "WinConfig";
}  // namespace

void QLMMonitors::SetWinConfig(const std::wstring& appName, const std::wstring& text) {
  std::lock_guard lock(mutex_);
  if (config_.is_null()) config_ = nlohmann::json::object();
  nlohmann::json& settings = config_[kWinConfig];
  if (settings.is_null()) settings = nlohmann::json::object();
  // A "WinConfig" that is no object is the user's: it is not overwritten.
  if (!settings.is_object()) {
    LOG(ERROR) << "config.json: \"WinConfig\" is not an object; the window setting is not stored";
    return;
  }
  settings[WStringToUtf8(appName)] = WStringToUtf8(text);
  // Before Init there is no file to write: the setting lives in memory.
  if (!configPath_.empty()) WriteConfigFile(configPath_, config_);
}

std::wstring QLMMonitors::GetWinConfig(const std::wstring& appName) {
  std::lock_guard lock(mutex_);
  ClearError();
  return ReadWinConfig(appName);
}

std::wstring QLMMonitors::ReadWinConfig(const std::wstring& appName) {
  std::lock_guard lock(mutex_);
  if (config_.is_null()) config_ = nlohmann::json::object();
  if (!config_.contains(kWinConfig)) config_[kWinConfig] = nullptr;
  const nlohmann::json& settings = config_[kWinConfig];
  if (!settings.is_object()) return {};
  const auto setting = settings.find(WStringToUtf8(appName));
  if (setting == settings.end() || !setting->is_string()) return {};
  return Utf8ToWString(setting->get_ref<const std::string&>());
}
