// The message queues of the process's threads: what each thread's GetMessage
// hands out or calls (messages sent to its windows, WinEvent calls, posted
// messages, WM_QUIT, due timers), and the windows of this process with their
// window procedures.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "sim/desktop.h"

namespace winapi {

// Opens a desktop window of this process, made on the current thread with
// `proc`, of the window class registered as `classSerial` (windowing.cpp).
// A broadcast reaches it from the moment it can be found.
HWND OpenOwnWindow(const sim::Window& window, WNDPROC proc, std::uint64_t classSerial);
// Whether a window of this process of that class exists.
bool HasOwnWindowOfClass(std::uint64_t classSerial);
// Its window procedure; null for a window of another program.
WNDPROC OwnWindowProc(HWND window);
// Forgets the window with its timers.
void RemoveOwnWindow(HWND window);
// The end of a thread made by CreateThread: its queue goes, and with it its
// windows, timers and WinEvent hooks, before the thread counts as ended.
void EndThreadQueue();

}  // namespace winapi
