#include "monitors.h"

#include "config_file.h"
#include "hook_thread.h"
#include "hook_thread_state.h"
#include "library_globals.h"
#include "logging.h"
#include "module_directory.h"
#include "text_conversion.h"

// Made in this order when the library loads; freeing it destroys them in
// reverse, the process's exit never (library_globals.h).
HookThreadState& HookThread = NewLibraryGlobal<HookThreadState>();
QLMMonitors& JniMonitors = NewLibraryGlobal<QLMMonitors>();
QLMMonitors& CApiMonitors = NewLibraryGlobal<QLMMonitors>();
const std::unordered_map<std::wstring, std::wstring>& GpuVendorNames =
    NewLibraryGlobal<std::unordered_map<std::wstring, std::wstring>>(std::unordered_map<std::wstring, std::wstring>{
        {L"intel", L"Intel"}, {L"amd", L"AMD"}, {L"nvidia", L"NVIDIA"}, {L"unknown", L"Unknown"}});

namespace {
// The log readers expect these texts in code page 936.
constexpr char kConfigOpened[] = "\xB4\xF2\xBF\xAA\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xB3\xC9\xB9\xA6\xA3\xBA";  // 打开配置文件成功：
constexpr char kConfigNotOpened[] = "\xB4\xF2\xBF\xAA\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC\xA3\xBA";  // 打开配置文件失败：
constexpr char kConfigNotParsed[] = "\xBD\xE2\xCE\xF6\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC\xA3\xBA";  // 解析配置文件失败：
constexpr char kConfigNotBackedUp[] = "config.json backup failed: ";
}  // namespace

bool QLMMonitors::Init() {
  std::lock_guard lock(mutex_);
  configPath_ = GetModuleDirectory() + L"\\config.json";
  CreateConfigFileIfMissing(configPath_);
  // The log names the file in the ANSI code page.
  const std::string loggedPath = WStringToAnsi(configPath_);

  ConfigFileContent content = ReadConfigFile(configPath_);
  if (!content.opened) {
    LOG(ERROR) << kConfigNotOpened << loggedPath;
    return false;
  }
  LOG(INFO) << kConfigOpened << loggedPath;
  // A file that is no JSON object cannot be a settings document: the one
  // read before stays, and a copy of the file is kept beside it before the
  // next write replaces it. Opened, it counts as read, so that one bad file
  // does not keep DisplayKit from starting for good.
  if (!content.document) {
    LOG(ERROR) << kConfigNotParsed << loggedPath;
    if (!BackUpConfigFile(configPath_))
      LOG(ERROR) << kConfigNotBackedUp << WStringToAnsi(ConfigBackupPath(configPath_));
    return true;
  }
  config_ = std::move(*content.document);
  return true;
}

void QLMMonitors::ClearError() {
  std::lock_guard lock(mutex_);
  lastError_.clear();
}

void QLMMonitors::SetError(std::wstring text) {
  std::lock_guard lock(mutex_);
  lastError_ = std::move(text);
}

std::wstring QLMMonitors::LastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

QLMMonitors::~QLMMonitors() { ForgetHookThreadOf(*this); }

void QLMMonitors::SetMonitorCallbacks(MonitorAttrChangeCallback attrChange, MonitorNumChangeCallback numChange) {
  std::lock_guard lock(mutex_);
  monitorAttrChange_ = attrChange;
  monitorNumChange_ = numChange;
}

WindowChangeCallback QLMMonitors::WindowChange() const {
  std::lock_guard lock(mutex_);
  return windowChange_;
}

MonitorAttrChangeCallback QLMMonitors::MonitorAttrChange() const {
  std::lock_guard lock(mutex_);
  return monitorAttrChange_;
}

MonitorNumChangeCallback QLMMonitors::MonitorNumChange() const {
  std::lock_guard lock(mutex_);
  return monitorNumChange_;
}
