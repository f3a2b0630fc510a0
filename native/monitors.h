// The monitors core: all state DisplayKit keeps between calls on one side
// (the JNI natives or the C exports), and the operations on it.
#pragma once

#include <windows.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "monitor_walk.h"

struct IWbemServices;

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
  // Turns advanced colour (HDR) of the monitor's display on or off; reports
  // through the log only. True when the display is left in the state asked
  // for, or, asked to turn it on, when it has none.
  static bool StartCloseHDR(const std::wstring& id, bool enable);

  // Brightness through WMI, of the first panel whose brightness Windows
  // controls, whatever the id: the level (0 to 100) or -1; whether the level
  // was set (the low 8 bits of `brightness`). InitWMI enters COM on the
  // calling thread and connects to ROOT\WMI; it clears *releaseCom when the
  // thread was in a single-threaded apartment already, and leaves COM again
  // itself when it fails. They leave the last-error text alone.
  static bool InitWMI(IWbemServices** services, bool* releaseCom);
  static int GetWmiBrightness(const std::wstring& id);
  static bool SetWmiBrightness(const std::wstring& id, int brightness);

  // Every present monitor device with the identity of the EDID in its
  // hardware key, as a JSON list ("null" when none has one; empty when the
  // device list cannot be made).
  static std::wstring GetMonitorsEDIDInfo();

  // VCP features and the capabilities string through the graphics driver,
  // for the monitors of the brand in the last monitor list. Failure: an
  // empty text, -1 or false, with the reason in the last-error text.
  std::string GetAbility(const std::wstring& id);
  int GetVcpValue(const std::wstring& id, std::uint32_t code);
  bool SetVcpValue(const std::wstring& id, std::uint32_t code, int value);
  // The text value as hexadecimal text.
  std::string GetVcpStringValue(const std::wstring& id, std::uint32_t code);
  bool SetVcpStringValue(const std::wstring& id, std::uint32_t code, const std::string& text);
  // The same through Windows' monitor-configuration API, for any monitor
  // Windows shows; only the low 8 bits of the code count.
  std::string GetWinAbility(const std::wstring& id);
  int GetVCPWindowsValue(const std::wstring& id, std::uint32_t code);
  bool SetVCPWindowsValue(const std::wstring& id, std::uint32_t code, std::uint32_t value);
  // Every physical monitor of the display monitor: the value read ends as
  // the last one's; a write goes to all of them.
  bool GetVCPForMonitor(HMONITOR monitor, BYTE code, DWORD& value);
  bool SetVCPForMonitor(HMONITOR monitor, BYTE code, DWORD value);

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
  // Wide, as every open of the file takes it: an ANSI form would lose a
  // folder's name that the code page cannot spell.
  std::wstring configPath_;
  WindowChangeCallback windowChange_ = nullptr;
  MonitorAttrChangeCallback monitorAttrChange_ = nullptr;
  MonitorNumChangeCallback monitorNumChange_ = nullptr;
  std::unordered_map<std::wstring, int> monitorIds_;  // id -> 1 for a monitor of the brand, else 0
  std::wstring lastError_;
};

// Reads "<width>*<height>" as the standard string-to-integer conversion
// reads each number.
bool ParseResolutionText(const std::wstring& text, int& width, int& height);

extern QLMMonitors& JniMonitors;
extern QLMMonitors& CApiMonitors;
extern const std::unordered_map<std::wstring, std::wstring>& GpuVendorNames;
