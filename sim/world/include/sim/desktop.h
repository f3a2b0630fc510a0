// The simulated PC's desktop: the processes that run (with the paths of their
// executables), their top-level windows in z-order, the foreground window,
// the Start-menu folders, and the broadcasts that Windows sends to every
// top-level window when displays or devices change.
//
// Windows of other programs come from the machine description or from tests
// (Open, Move, Focus, Close); the process under test adds its own through the
// Win32 layer. Tests plug and unplug monitors by changing the display tree and
// then broadcasting what Windows would send.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/description.h"
#include "sim/export.h"

namespace sim {

struct Process {
  std::uint32_t id = 0;
  std::string imagePath;  // Windows path of the executable, UTF-8
  // What OpenProcess grants: "full" (every right), "limited"
  // (PROCESS_QUERY_LIMITED_INFORMATION only, as for an elevated program
  // seen from a normal one), "none".
  std::string access = "full";
};

struct WindowRect {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

struct Window {
  std::uintptr_t handle = 0;  // assigned when opened
  std::string className;      // UTF-8
  std::string title;          // UTF-8
  std::uint32_t processId = 0;
  std::uint32_t threadId = 0;  // assigned for other programs' windows
  bool visible = true;
  bool minimized = false;
  bool maximized = false;
  WindowRect rect;
};

// What the desktop tells the process under test about.
struct DesktopEvent {
  enum class Kind { Foreground, DisplayChange, DeviceChange };
  Kind kind;
  std::uintptr_t window = 0;  // the new foreground window
  std::uintptr_t wParam = 0;  // of WM_DISPLAYCHANGE / WM_DEVICECHANGE
  std::intptr_t lParam = 0;
};

class SIMPC_API Desktop {
 public:
  static Desktop& Get();

  // Opens a window on top of the others; answers its handle.
  std::uintptr_t Open(Window window);
  bool Close(std::uintptr_t handle);
  // Brings the window to the top and makes it the foreground window.
  bool Focus(std::uintptr_t handle);
  // Changes the window's record (the handle stays).
  bool Update(std::uintptr_t handle, const std::function<void(Window&)>& change);
  std::optional<Window> Find(std::uintptr_t handle) const;
  // Top-level windows, topmost first.
  std::vector<Window> Windows() const;
  std::uintptr_t Foreground() const;

  void AddProcess(Process process);
  std::optional<Process> FindProcess(std::uint32_t id) const;

  // Start-menu folders (Windows paths); empty when the machine has none.
  std::string UserStartMenu() const;
  std::string CommonStartMenu() const;
  void SetStartMenus(std::string user, std::string common);
  // Height of the taskbar along the bottom of the primary monitor.
  std::int32_t TaskbarHeight() const;

  // What Windows sends all top-level windows: WM_DISPLAYCHANGE with the
  // colour depth and the primary's new size, WM_DEVICECHANGE with its event.
  void BroadcastDisplayChange(std::uint32_t bitsPerPixel, std::uint32_t width, std::uint32_t height);
  void BroadcastDeviceChange(std::uintptr_t event);

  // The Win32 layer listens for what it must deliver to the process.
  void Listen(std::function<void(const DesktopEvent&)> listener);

  void Load(const Node& section);
  void Reset();

 private:
  Desktop() = default;
  void Notify(const DesktopEvent& event);
  mutable std::mutex mutex_;
  std::vector<Window> windows_;  // topmost first
  std::vector<Process> processes_;
  std::uintptr_t foreground_ = 0;
  std::uintptr_t nextHandle_ = 0x10010;  // each machine counts from here
  std::uint32_t nextThreadId_ = 0x7000;
  std::string userStartMenu_, commonStartMenu_;
  std::int32_t taskbarHeight_ = 40;
  std::mutex listenersMutex_;
  std::vector<std::function<void(const DesktopEvent&)>> listeners_;
};

}  // namespace sim
