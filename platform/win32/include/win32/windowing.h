// Top-level windows, window classes, each thread's message queue with its
// timers, WinEvent hooks and the display monitors, answered by the simulated
// PC's desktop. Timers run on the simulated clock.
#pragma once

#include "win32/display.h"
#include "win32/types.h"

// These are GetLastError values for failures of the window, hook, class, thread and monitor calls
// below.
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_HOOK_HANDLE 1404L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_INVALID_MONITOR_HANDLE 1461L

// The window procedure receives the messages sent or dispatched to a window of its class.
// DefWindowProcW gives the default answer for any message the procedure does not handle.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
typedef BOOL(CALLBACK* MONITORENUMPROC)(HMONITOR, HDC, struct tagRECT*, LPARAM);
DECLARE_HANDLE(HWINEVENTHOOK);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HMENU);
typedef HICON HCURSOR;
typedef WORD ATOM;
typedef void(CALLBACK* WINEVENTPROC)(HWINEVENTHOOK hook, DWORD event, HWND window, LONG objectId, LONG childId,
                                     DWORD eventThread, DWORD eventTime);
// This is called for WM_TIMER in place of the window procedure when SetTimer was given one. Its
// last argument is the tick count.
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *PPOINT, *LPPOINT;

// right and bottom are exclusive, so a monitor with left 0 and right 1920 is 1920 pixels wide.
typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

// cbSize must be set before calling GetMonitorInfoW. sizeof(MONITORINFOEXW) also asks for
// szDevice, while sizeof(MONITORINFO), which is 40 bytes, asks only for the rectangles and flags.
typedef struct tagMONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;

// This record inherits the base record, so this header needs C++. A MONITORINFOEXW* passes where
// an LPMONITORINFO is wanted without a cast.
typedef struct tagMONITORINFOEXW : public tagMONITORINFO {
  WCHAR szDevice[CCHDEVICENAME];
} MONITORINFOEXW, *LPMONITORINFOEXW;
typedef MONITORINFOEXW MONITORINFOEX, *LPMONITORINFOEX;

#define MONITORINFOF_PRIMARY 0x00000001

// Message numbers below WM_USER (0x0400) belong to the system. A program's private messages count
// up from WM_USER, so WM_USER + 1 is 0x0401.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_DISPLAYCHANGE 0x007E
#define WM_TIMER 0x0113
#define WM_DEVICECHANGE 0x0219
#define WM_USER 0x0400

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
// Only what was sent to the thread's windows: no posted message or timer.
#define PM_QS_SENDMESSAGE (QS_SENDMESSAGE << 16)
// What wakes MsgWaitForMultipleObjectsEx.
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_SENDMESSAGE 0x0040
// QS_ALLINPUT (0x04FF) contains each of the three bits above: 0x08, 0x10 and 0x40.
#define QS_ALLINPUT 0x04FF
// With this flag the wait also returns for input already in the queue, not only for input that
// arrived since the last look.
#define MWMO_INPUTAVAILABLE 0x0004

#define WS_OVERLAPPED 0x00000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_VISIBLE 0x10000000L
// WS_OVERLAPPEDWINDOW adds up to 0x00CF0000: the caption is 0x00C00000, the system menu
// 0x00080000, the sizing frame 0x00040000, and the two boxes 0x00030000.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_MAXIMIZE 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

// SetWindowPos flags combine by OR. With SWP_NOSIZE | SWP_NOMOVE (0x0003), the x, y, width and
// height arguments are ignored.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080

#define EVENT_SYSTEM_FOREGROUND 0x0003
// WINEVENT_OUTOFCONTEXT is 0, so it is the default and the SKIP bits combine with it; INCONTEXT is
// a separate bit.
#define WINEVENT_OUTOFCONTEXT 0x0000
#define WINEVENT_SKIPOWNTHREAD 0x0001
#define WINEVENT_SKIPOWNPROCESS 0x0002
#define WINEVENT_INCONTEXT 0x0004
#define OBJID_WINDOW ((LONG)0x00000000)
#define CHILDID_SELF 0

extern "C" {
// Windows.
BOOL WINAPI EnumWindows(WNDENUMPROC enumProc, LPARAM parameter);
BOOL WINAPI IsWindow(HWND window);
BOOL WINAPI IsWindowVisible(HWND window);
BOOL WINAPI IsIconic(HWND window);
BOOL WINAPI IsZoomed(HWND window);
int WINAPI GetClassNameW(HWND window, LPWSTR className, int maxCount);
int WINAPI GetWindowTextW(HWND window, LPWSTR text, int maxCount);
DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId);
HWND WINAPI GetForegroundWindow();
HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName);
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
BOOL WINAPI ShowWindow(HWND window, int command);
BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass);
BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE instance);
HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
BOOL WINAPI DestroyWindow(HWND window);
LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The thread's message queue.
BOOL WINAPI GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
BOOL WINAPI PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage);
BOOL WINAPI TranslateMessage(const MSG* message);
LRESULT WINAPI DispatchMessageW(const MSG* message);
// This waits until the window procedure has run on the window's own thread, then returns its
// result. ReplyMessage lets that procedure release the sender early, and InSendMessage tells it
// whether it was reached this way.
LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI InSendMessage();
BOOL WINAPI ReplyMessage(LRESULT result);
BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);
// Returns the timer id. With a window the id is the one given, and calling again with the same
// window and id replaces the timer; KillTimer takes the same pair.
UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc);
BOOL WINAPI KillTimer(HWND window, UINT_PTR id);
// wakeMask takes the QS_ bits above and flags takes MWMO_ values. A return of WAIT_OBJECT_0 +
// count means a message, not one of the objects, woke the wait.
DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                         DWORD flags);

// WinEvent hooks (out of context: called on the hooking thread from its loop).
HWINEVENTHOOK WINAPI SetWinEventHook(DWORD eventMin, DWORD eventMax, HMODULE module, WINEVENTPROC proc,
                                     DWORD processId, DWORD threadId, DWORD flags);
BOOL WINAPI UnhookWinEvent(HWINEVENTHOOK hook);

// Display monitors.
BOOL WINAPI EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC enumProc, LPARAM parameter);
BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
}

#ifdef UNICODE
#define GetClassName GetClassNameW
#define GetWindowText GetWindowTextW
#define FindWindow FindWindowW
#define RegisterClass RegisterClassW
#define UnregisterClass UnregisterClassW
#define CreateWindowEx CreateWindowExW
#define DefWindowProc DefWindowProcW
#define GetMessage GetMessageW
#define PeekMessage PeekMessageW
#define DispatchMessage DispatchMessageW
#define SendMessage SendMessageW
#define PostMessage PostMessageW
#define PostThreadMessage PostThreadMessageW
#define GetMonitorInfo GetMonitorInfoW
#define WNDCLASS WNDCLASSW
#endif
