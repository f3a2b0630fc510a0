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
  // Stops a hook thread that serves this object.
  ~QLMMonitors();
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

  // The programs of the visible, titled top-level windows as a compact JSON
  // array of their distinct names ("null" when there is none).
  std::wstring GetWinList();
  // The area of the monitor with this device id, the visible recorded
  // windows and the foreground window, as a compact JSON object.
  std::wstring GetSnap(const std::wstring& monitorId);
  // Stores the text under the program's name in "WinConfig" and rewrites
  // config.json; neither empties nor sets the last-error text.
  void SetWinConfig(const std::wstring& appName, const std::wstring& text);
  // The stored text, empty when there is none; empties the last-error text.
  std::wstring GetWinConfig(const std::wstring& appName);
  // The same read without touching the last-error text (the hook thread's
  // foreground event).
  std::wstring ReadWinConfig(const std::wstring& appName);

  // The body of the hook thread: stores the window-change callback, watches
  // until the thread is stopped.
  void SetWinHook(WindowChangeCallback callback);
  // The hook thread's start routines install these.
  void SetMonitorCallbacks(MonitorAttrChangeCallback attrChange, MonitorNumChangeCallback numChange);
  WindowChangeCallback WindowChange() const;
  MonitorAttrChangeCallback MonitorAttrChange() const;
  MonitorNumChangeCallback MonitorNumChange() const;

  void ClearError();
  void SetError(std::wstring text);
  std::wstring LastError() const;

 private:
  // The caller's threads and the hook thread share an object: every
  // operation holds this for its whole length.
  mutable std::recursive_mutex mutex_;
  nlohmann::json config_;
  std::string configPath_;  // ANSI code page
  WindowChangeCallback windowChange_ = nullptr;
  MonitorAttrChangeCallback monitorAttrChange_ = nullptr;
  MonitorNumChangeCallback monitorNumChange_ = nullptr;
  std::unordered_map<std::wstring, int> monitorIds_;  // id -> 1 for a monitor of the brand, else 0
  std::wstring lastError_;
};

extern QLMMonitors JniMonitors;
extern QLMMonitors CApiMonitors;
extern const std::unordered_map<std::wstring, std::wstring> GpuVendorNames;
