// The body of the hook thread: the foreground-window hook, the hidden window
// that receives the display and device broadcasts, its timers, and the three
// events.
#include <windows.h>
#include <dbt.h>

#include <iostream>
#include <mutex>

#include "com_scope.h"
#include "hook_thread.h"
#include "module_directory.h"
#include "monitor_devices.h"
#include "monitors.h"
#include "text_conversion.h"
#include "window_records.h"

namespace {

constexpr wchar_t kHiddenWindowClass[] = L"HiddenMsgWnd";
constexpr UINT_PTR kDeviceChangeTimer = 1;
constexpr UINT_PTR kDisplayChangeTimer = 2;
constexpr UINT kSettleMilliseconds = 500;

// The leading decimal digits of a text; 0 without any.
int LeadingNumber(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

void OnDeviceChangeSettled() {
  std::vector<std::wstring> names = ListMonitorDeviceNames();
  const std::size_t before = MonitorSnapshot().size();
  if (names.size() == before) return;
  if (QLMMonitors* instance = CurrentHookInstance())
    if (const MonitorNumChangeCallback callback = instance->MonitorNumChange()) {
      const HookCallbackScope inCallback;
      callback(names.size() > before ? +1 : -1);
    }
  SetMonitorSnapshot(std::move(names));
}

void OnDisplayChangeSettled() {
  QLMMonitors* instance = CurrentHookInstance();
  if (!instance) return;
  const nlohmann::json list =
      nlohmann::json::parse(WStringToUtf8(std::wstring_view(instance->GetMonitors())), nullptr, false);
  if (!list.is_array()) return;
  for (const nlohmann::json& monitor : list) {
    if (!monitor.is_object() || monitor.value("isqlm", 0) != 1) continue;
    const std::string resolution = monitor.value("resolution", "");
    const auto x = resolution.find('x');
    const int width = LeadingNumber(resolution.substr(0, x));
    const int height = x == std::string::npos ? 0 : LeadingNumber(resolution.substr(x + 1));
    if (const MonitorAttrChangeCallback callback = instance->MonitorAttrChange()) {
      const HookCallbackScope inCallback;
      callback(monitor.value("id", ""), width, height, monitor.value("refreshrate", 0));
    }
  }
}

// The hidden window and its class, which belongs to DisplayKit's own module
// and goes again with the thread's window: a class left registered would
// outlive an unloaded DisplayKit and send a later window to a procedure
// that is gone. One thread's class going never meets another's window being
// made (a start from a callback runs the next thread beside the ending one).
class HiddenWindow {
 public:
  HiddenWindow() {
    std::lock_guard lock(ClassMutex());
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = HiddenWindowProc;
    windowClass.hInstance = DisplayKitModule;
    windowClass.lpszClassName = kHiddenWindowClass;
    RegisterClassW(&windowClass);  // registered already while another thread's window exists
    window_ = CreateWindowExW(0, kHiddenWindowClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                              DisplayKitModule, nullptr);
  }
  ~HiddenWindow() {
    std::lock_guard lock(ClassMutex());
    if (window_) DestroyWindow(window_);
    UnregisterClassW(kHiddenWindowClass, DisplayKitModule);  // fails while another thread's window exists
  }
  HiddenWindow(const HiddenWindow&) = delete;
  HiddenWindow& operator=(const HiddenWindow&) = delete;

  explicit operator bool() const { return window_ != nullptr; }

 private:
  static std::mutex& ClassMutex() {
    static std::mutex mutex;
    return mutex;
  }
  HWND window_ = nullptr;
};

// Hands out what the queue holds (calling the WinEvent procedures and the
// messages sent to the window on the way): false once the loop is to end,
// on WM_QUIT or when the thread is no longer wanted.
bool DispatchQueuedMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT || !HookThreadShouldRun()) return false;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

}  // namespace

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    switch (message) {
      case WM_CREATE:
        SetMonitorSnapshot(ListMonitorDeviceNames());
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      case WM_DISPLAYCHANGE:
        if (wParam == 32) SetTimer(window, kDisplayChangeTimer, kSettleMilliseconds, nullptr);
        return 0;
      case WM_DEVICECHANGE:
        if (wParam == DBT_DEVNODES_CHANGED) SetTimer(window, kDeviceChangeTimer, kSettleMilliseconds, nullptr);
        return 0;
      case WM_TIMER:
        if (wParam == kDeviceChangeTimer) {
          KillTimer(window, kDeviceChangeTimer);
          OnDeviceChangeSettled();
        } else if (wParam == kDisplayChangeTimer) {
          KillTimer(window, kDisplayChangeTimer);
          OnDisplayChangeSettled();
        }
        return 0;
      default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
  } catch (...) {  // nothing may leave a window procedure
    return 0;
  }
}

void CALLBACK ForegroundEventProc(HWINEVENTHOOK, DWORD event, HWND window, LONG, LONG, DWORD, DWORD) {
  if (event != EVENT_SYSTEM_FOREGROUND) return;
  try {
    const std::wstring appName = GetAppNameForWindow(window);
    QLMMonitors* instance = CurrentHookInstance();
    if (!instance || appName.empty()) return;
    const std::wstring setting = instance->ReadWinConfig(appName);
    if (const WindowChangeCallback callback = instance->WindowChange()) {
      const HookCallbackScope inCallback;
      callback(appName, setting);
    }
  } catch (...) {
  }
}

void QLMMonitors::SetWinHook(WindowChangeCallback callback) {
  {
    std::lock_guard lock(mutex_);
    windowChange_ = callback;
  }
  // The current instance before the hook: an event handed out while the
  // window is made (any call that looks at the queue does so) is reported.
  const HANDLE wake = EnterHookLoop(*this);
  if (!wake) return;
  const ComScope com(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  LogComFailure(com);
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, ForegroundEventProc,
                                       0, 0, WINEVENT_OUTOFCONTEXT);
  const HiddenWindow window;
  if (!window) std::cerr << "CreateWindow failed." << std::endl;

  // The loop waits for its messages and for the stop's event at once; a
  // failed wait ends it as well as the event.
  while (MsgWaitForMultipleObjectsEx(1, &wake, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0 + 1 &&
         DispatchQueuedMessages()) {
  }
  if (hook) UnhookWinEvent(hook);
}
