// The monitors core: all state DisplayKit keeps between calls on one side
// (the JNI natives or the C exports), and the operations on it.
#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "monitor_walk.h"

// Callbacks the hook thread calls on a change.
using WindowChangeCallback = void (*)(std::wstring appName, std::wstring configuredText);
using MonitorAttrChangeCallback = void (*)(std::string monitorIdUtf8, int width, int height, int refreshRate);
using MonitorNumChangeCallback = void (*)(int delta);

class QLMMonitors {
 public:
  QLMMonitors() = default;
  QLMMonitors(const QLMMonitors&) = delete;
  QLMMonitors& operator=(const QLMMonitors&) = delete;

  // Finds, creates when missing, opens and parses config.json beside the
  // module; true when the file could be opened. A file that holds no JSON
  // object leaves the document as it was and is kept beside as a backup.
  bool Init();

  // The monitor list as compact JSON ("null" without any attached adapter);
  // refills the monitor-id table.
  std::wstring GetMonitors();
  // True when the last monitor list marked `id` as a monitor of the brand.
  bool CheckMonitorId(const std::wstring& id);
  std::optional<MonitorLocation> FindMonitorById(const std::wstring& id) const;
  // Size and refresh rate of the signal that the adapter output sends.
  static bool GetActiveSignalResolution(const std::wstring& adapterName, int& width, int& height, int& refreshRate);
  // Whether the graphics driver of the first attached adapter of a known
  // kind can be reached. Leaves the last-error text alone.
  static bool HasDriver();

  void ClearError();
  void SetError(std::wstring text);
  std::wstring LastError() const;

 private:
  // The caller's threads and the hook thread share an object: every
  // operation holds this for its whole length.
  mutable std::recursive_mutex mutex_;
  nlohmann::json config_;
  std::string configPath_;  // ANSI code page
  std::unordered_map<std::wstring, int> monitorIds_;  // id -> 1 for a monitor of the brand, else 0
  std::wstring lastError_;
};

extern QLMMonitors JniMonitors;
extern QLMMonitors CApiMonitors;
extern const std::unordered_map<std::wstring, std::wstring> GpuVendorNames;
