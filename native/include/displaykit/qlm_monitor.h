/* DisplayKit's C interface. Texts come in as NUL-terminated wide strings;
   every text DisplayKit returns or hands to a callback belongs to the caller,
   who releases it with QlmMonitorFreeString. */
#ifndef DISPLAYKIT_QLM_MONITOR_H
#define DISPLAYKIT_QLM_MONITOR_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

#ifdef DISPLAYKIT_BUILDING
#define QLM_MONITOR_API __declspec(dllexport)
#else
#define QLM_MONITOR_API __declspec(dllimport)
#endif

/* Reads config.json beside DisplayKit, creating it when missing; true when
   it could be read. Call it first. */
QLM_MONITOR_API bool QlmMonitorInit(void);
/* The attached monitors as a UTF-8 JSON list, "null" when there are none.
   Needed before any request that goes through a graphics driver. */
QLM_MONITOR_API char* QlmMonitorGetMonitors(void);
/* Releases a text from DisplayKit; a null pointer is ignored. */
QLM_MONITOR_API void QlmMonitorFreeString(char* text);
/* Whether the graphics driver of the first attached display adapter of a
   known kind (Intel, AMD, NVIDIA) can be reached. */
QLM_MONITOR_API bool QlmMonitorHasDriver(void);

/* The programs of the visible, titled windows: a JSON array of their
   distinct names, "null" when there is none. */
QLM_MONITOR_API char* QlmMonitorGetWinList(void);
/* Stores a text under a program's name in config.json. */
QLM_MONITOR_API void QlmMonitorSetWinConfig(const wchar_t* appName, const wchar_t* text);
/* The text stored under a program's name; empty when there is none. */
QLM_MONITOR_API char* QlmMonitorGetWinConfig(const wchar_t* appName);
/* The monitor's screen and work area with the visible windows and the
   foreground window, as a JSON object; without the area when no monitor has
   the id. */
QLM_MONITOR_API char* QlmMonitorGetScreenAndWinInfo(const wchar_t* monitorId);
/* Moves and sizes the window with this handle value, restoring it first when
   it is minimised or maximised; true when it was placed. */
QLM_MONITOR_API bool QlmMonitorSetWinPosAndSize(int x, int y, int width, int height, int window);

/* The callbacks of the hook thread; they run on that thread. Texts are
   UTF-8 copies that the receiver releases with QlmMonitorFreeString. */
typedef void (*CWindowChangeCallback)(char* appName, char* windowSetting);
typedef void (*CMonitorChangeCallback)(int delta);
typedef void (*CMonitorAttrChangeCallback)(char* monitorId, int width, int height, int refreshRate);

/* Accepted and not kept: DisplayKit logs to its own file. */
QLM_MONITOR_API void QlmMonitoSetLogCallback(void* callback);
/* The program that came to the front and its window setting (empty when
   none). Null removes the callback; any of them may change at any time. */
QLM_MONITOR_API void QlmMonitoSetWindowChangeCallback(CWindowChangeCallback callback);
/* +1 when monitor devices were added, -1 when some were removed, 500 ms
   after the last device change of a burst. */
QLM_MONITOR_API void QlmMonitoSetMonitorChangeCallback(CMonitorChangeCallback callback);
/* One call per monitor of the brand, 500 ms after the last display change
   of a burst at 32 bits per pixel. */
QLM_MONITOR_API void QlmMonitoSetMonitorAttrChangeCallback(CMonitorAttrChangeCallback callback);
/* Starts the hook thread and returns at once; a running one (of either
   side) is stopped first. */
QLM_MONITOR_API void QlmMonitorSetWinHook(void);
/* Stops the hook thread and waits for it to end: no callback runs once
   this returns (called from a callback, it does not wait). */
QLM_MONITOR_API void QlmMonitorUnsetWinHook(void);

#ifdef __cplusplus
}
#endif

#endif
