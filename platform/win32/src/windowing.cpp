// Top-level windows over the simulated desktop, and the window classes and
// windows of this process. A window of this process is a desktop window with
// a procedure behind it (message_queues.cpp).
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "layer.h"
#include "message_queues.h"
#include "sim/desktop.h"

namespace {

using winapi::Fail;

std::uintptr_t Value(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }
HWND Handle(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }

std::optional<sim::Window> Find(HWND window) {
  if (!window) return std::nullopt;
  return sim::Desktop::Get().Find(Value(window));
}

// A class belongs to the module that registered it: two modules may each
// register one of the same name, and a window is made of the class of the
// module it names (a null module is the program).
struct WindowClass {
  std::wstring name;
  HINSTANCE instance;
  WNDPROC proc;
  std::uint64_t serial;  // which registration, never reused
};

std::mutex g_classesMutex;
std::vector<WindowClass>& Classes() {
  static auto* const classes = new std::vector<WindowClass>();
  return *classes;
}
std::uint64_t g_lastSerial = 0;

HINSTANCE ModuleOrProgram(HINSTANCE instance) { return instance ? instance : GetModuleHandleW(nullptr); }

// The lock is held.
std::vector<WindowClass>::iterator Registered(std::wstring_view name, HINSTANCE instance) {
  return std::find_if(Classes().begin(), Classes().end(), [&](const WindowClass& c) {
    return c.instance == ModuleOrProgram(instance) && winapi::SameIgnoringCase(c.name, name);
  });
}

}  // namespace

extern "C" BOOL WINAPI EnumWindows(WNDENUMPROC enumProc, LPARAM parameter) {
  if (!enumProc) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  for (const sim::Window& window : sim::Desktop::Get().Windows())
    if (!enumProc(Handle(window.handle), parameter)) return FALSE;
  return TRUE;
}

extern "C" BOOL WINAPI IsWindow(HWND window) { return Find(window).has_value(); }

extern "C" BOOL WINAPI IsWindowVisible(HWND window) {
  const auto found = Find(window);
  return found && found->visible;
}

extern "C" BOOL WINAPI IsIconic(HWND window) {
  const auto found = Find(window);
  return found && found->minimized;
}

extern "C" BOOL WINAPI IsZoomed(HWND window) {
  const auto found = Find(window);
  return found && found->maximized;
}

extern "C" int WINAPI GetClassNameW(HWND window, LPWSTR className, int maxCount) {
  const auto found = Find(window);
  if (!found) return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  if (!className || maxCount <= 0) return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
  return winapi::CopyCut<WCHAR>(winapi::Widen(found->className), className, maxCount);
}

extern "C" int WINAPI GetWindowTextW(HWND window, LPWSTR text, int maxCount) {
  const auto found = Find(window);
  if (!found) return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  return winapi::CopyCut<WCHAR>(winapi::Widen(found->title), text, maxCount);
}

extern "C" DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  const auto found = Find(window);
  if (!found) return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  if (processId) *processId = found->processId;
  return found->threadId;
}

extern "C" HWND WINAPI GetForegroundWindow() { return Handle(sim::Desktop::Get().Foreground()); }

extern "C" HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  for (const sim::Window& window : sim::Desktop::Get().Windows()) {
    if (className && !winapi::SameIgnoringCase(winapi::Widen(window.className), className)) continue;
    if (windowName && winapi::Widen(window.title) != windowName) continue;
    return Handle(window.handle);
  }
  return Fail(ERROR_FILE_NOT_FOUND, static_cast<HWND>(nullptr));
}

extern "C" BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  const auto found = Find(window);
  if (!found) return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  if (!rect) return Fail(ERROR_NOACCESS, FALSE);
  const sim::WindowRect& r = found->rect;
  *rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
  return TRUE;
}

// Answers whether the window was visible before.
extern "C" BOOL WINAPI ShowWindow(HWND window, int command) {
  bool wasVisible = false;
  const bool known = sim::Desktop::Get().Update(Value(window), [&](sim::Window& w) {
    wasVisible = w.visible;
    switch (command) {
      case SW_HIDE:
        w.visible = false;
        break;
      case SW_SHOWMINIMIZED:
      case SW_MINIMIZE:
        w.visible = true;
        w.minimized = true;
        w.maximized = false;
        break;
      case SW_MAXIMIZE:
        w.visible = true;
        w.minimized = false;
        w.maximized = true;
        break;
      case SW_SHOWNORMAL:
      case SW_RESTORE:
        w.visible = true;
        w.minimized = false;
        w.maximized = false;
        break;
      default:
        w.visible = true;
        break;
    }
  });
  if (!known) return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  return wasVisible;
}

// The z-order is not simulated: it stays as it is.
extern "C" BOOL WINAPI SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  const bool known = sim::Desktop::Get().Update(Value(window), [&](sim::Window& w) {
    if (!(flags & SWP_NOMOVE)) {
      w.rect.x = x;
      w.rect.y = y;
    }
    if (!(flags & SWP_NOSIZE)) {
      w.rect.width = width;
      w.rect.height = height;
    }
    if (flags & SWP_SHOWWINDOW) w.visible = true;
    if (flags & SWP_HIDEWINDOW) w.visible = false;
  });
  if (!known) return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  return TRUE;
}

extern "C" ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc)
    return Fail(ERROR_INVALID_PARAMETER, static_cast<ATOM>(0));
  std::lock_guard lock(g_classesMutex);
  if (Registered(windowClass->lpszClassName, windowClass->hInstance) != Classes().end())
    return Fail(ERROR_CLASS_ALREADY_EXISTS, static_cast<ATOM>(0));
  Classes().push_back({windowClass->lpszClassName, ModuleOrProgram(windowClass->hInstance), windowClass->lpfnWndProc,
                       ++g_lastSerial});
  return static_cast<ATOM>(0xC000 + g_lastSerial % 0x4000);  // in the range of Windows' class atoms
}

// A class goes only when no window of it is left.
extern "C" BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  if (!className) return Fail(ERROR_CLASS_DOES_NOT_EXIST, FALSE);
  std::lock_guard lock(g_classesMutex);
  const auto found = Registered(className, instance);
  if (found == Classes().end()) return Fail(ERROR_CLASS_DOES_NOT_EXIST, FALSE);
  if (winapi::HasOwnWindowOfClass(found->serial)) return Fail(ERROR_CLASS_HAS_WINDOWS, FALSE);
  Classes().erase(found);
  return TRUE;
}

// Top-level windows only; WM_CREATE is the one creation message sent, and a
// procedure that answers -1 to it fails the creation. The window joins its
// class under the classes' lock, so that an unregistration never misses it.
// A window the system cannot make (its desktop's memory spent) is the fault
// point's error.
extern "C" HWND WINAPI CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                       int width, int height, HWND parent, HMENU, HINSTANCE instance, LPVOID) {
  if (parent) return Fail(ERROR_INVALID_PARAMETER, static_cast<HWND>(nullptr));
  HWND handle = nullptr;
  WNDPROC proc = nullptr;
  {
    std::lock_guard lock(g_classesMutex);
    const auto windowClass = className ? Registered(className, instance) : Classes().end();
    if (windowClass == Classes().end()) return Fail(ERROR_CANNOT_FIND_WND_CLASS, static_cast<HWND>(nullptr));
    if (auto error = winapi::InjectedError("user32.CreateWindowExW")) return Fail(*error, static_cast<HWND>(nullptr));
    sim::Window window;
    window.className = winapi::Narrow(windowClass->name);
    window.title = windowName ? winapi::Narrow(windowName) : "";
    window.processId = GetCurrentProcessId();
    window.threadId = GetCurrentThreadId();
    window.visible = (style & WS_VISIBLE) != 0;
    window.rect = {x, y, width, height};
    proc = windowClass->proc;
    handle = winapi::OpenOwnWindow(window, proc, windowClass->serial);
  }
  if (proc(handle, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  return handle;
}

extern "C" BOOL WINAPI DestroyWindow(HWND window) {
  const WNDPROC proc = winapi::OwnWindowProc(window);
  if (!proc) return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  proc(window, WM_DESTROY, 0, 0);
  winapi::RemoveOwnWindow(window);
  sim::Desktop::Get().Close(Value(window));
  return TRUE;
}

// WM_CLOSE destroys the window, as Windows does; nothing else is done.
extern "C" LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) DestroyWindow(window);
  return 0;
}
