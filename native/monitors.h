// The monitors core: all state DisplayKit keeps between calls on one side
// (the JNI natives or the C exports), and the operations on it.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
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
  // module; true when the file could be opened and holds a JSON object.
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

  // Display settings: the distinct resolutions of the monitor's adapter
  // output ("1280*720,1920*1080"), a resolution change (0, -11, -12 or the
  // change's result), a turn by quarter turns, and the primary display.
  std::wstring GetDisplayResolutions(const std::wstring& id);
  int SetDisplayResolution(const std::wstring& id, const std::wstring& resolution);
  bool ScreenRotation(const std::wstring& id, std::uint32_t rotation);
  bool SetMainMonitor(const std::wstring& id);

  // Whether an ICC profile is applied to the monitor, kept in config.json;
  // applying the profile to its display when config.json says so.
  bool SetUseICCProfile(const std::wstring& id, int value);
  bool UseICCProfile(const std::wstring& id, const std::wstring& profileName);

  // Every present monitor device with the identity of the EDID in its
  // hardware key, as a JSON list ("null" when none has one; empty when the
  // device list cannot be made).
  static std::wstring GetMonitorsEDIDInfo();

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

// Reads "<width>*<height>" as the standard string-to-integer conversion
// reads each number.
bool ParseResolutionText(const std::wstring& text, int& width, int& height);

extern QLMMonitors JniMonitors;
extern QLMMonitors CApiMonitors;
extern const std::unordered_map<std::wstring, std::wstring> GpuVendorNames;
