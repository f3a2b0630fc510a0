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

/* The resolutions the monitor's display offers, "1280*720,1920*1080" (UTF-8),
   empty when the monitor is not found. */
QLM_MONITOR_API char* QlmMonitorGetDisplayResolutions(const wchar_t* monitorId);
/* Sets "<width>*<height>": 0, -11 for a text that is no resolution, -12 for a
   monitor not found, else the DISP_CHANGE result. */
QLM_MONITOR_API int QlmMonitorSetDisplayResolution(const wchar_t* monitorId, const wchar_t* resolution);
/* Turns the display by 1 to 3 quarter turns, or back upright with 0. */
QLM_MONITOR_API bool QlmMonitorScreenRotation(const wchar_t* monitorId, int rotation);
/* Makes the monitor's display the primary one, keeping the layout's shape. */
QLM_MONITOR_API bool QlmMonitorSetMainMonitor(const wchar_t* monitorId);
/* Records in config.json whether an ICC profile is applied to the monitor
   (1: yes); true when the file was written. */
QLM_MONITOR_API bool QlmMonitorSetUseICCProfile(const wchar_t* monitorId, int use);
/* Makes the profile (a full path, or a file beside DisplayKit) the default of
   the monitor's display when config.json asks for it. */
QLM_MONITOR_API bool QlmMonitorUseICCProfile(const wchar_t* monitorId, const wchar_t* profileName);
/* The brightness (0 to 100) of the first panel whose brightness Windows
   controls, through WMI, whatever the id; -1 when there is none or it cannot
   be read. */
QLM_MONITOR_API int QlmMonitorGetWmiBrightness(const wchar_t* monitorId);
/* Sets that panel's brightness to the low 8 bits of the value; true when
   WMI took it. */
QLM_MONITOR_API bool QlmMonitorSetWmiBrightness(const wchar_t* monitorId, int brightness);
/* Turns HDR (advanced colour) of the monitor's display on or off; true when
   the display ends so, and for "on" also when it has no HDR. The reason of a
   failure goes to DisplayKit's log. */
QLM_MONITOR_API bool QlmMonitorEnableHDR(const wchar_t* monitorId, bool on);
/* Every present monitor device with the identity of its stored EDID, as a
   UTF-8 JSON list; "null" when none has one, empty when the devices cannot
   be listed. Prints a summary of each EDID to standard output. */
QLM_MONITOR_API char* QlmMonitorGetMonitorsEDIDInfo(void);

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

/* VCP features and the capabilities string of the monitor with this id.
   The Ablitiy, VcpValue and VcpStringValue calls go through the graphics
   driver and serve only the monitors of the brand in the last monitor list;
   the Win calls go through Windows' monitor-configuration API and serve any
   monitor. Failures: an empty text, -1 or false. */
QLM_MONITOR_API char* QlmMonitorGetAblitiy(const wchar_t* monitorId);
QLM_MONITOR_API char* QlmMonitorGetWinAblitiy(const wchar_t* monitorId);
QLM_MONITOR_API int QlmMonitorGetVcpValue(const wchar_t* monitorId, int vcpCode);
QLM_MONITOR_API int QlmMonitorGetWinVcpValue(const wchar_t* monitorId, int vcpCode);
/* The feature's text value as hexadecimal text ("41 0B"). */
QLM_MONITOR_API char* QlmMonitorGetVcpStringValue(const wchar_t* monitorId, int vcpCode);
QLM_MONITOR_API bool QlmMonitorSetVcpValue(const wchar_t* monitorId, int vcpCode, int value);
QLM_MONITOR_API bool QlmMonitorSetWinVcpValue(const wchar_t* monitorId, int vcpCode, int value);
/* Writes the text in the ANSI code page. */
QLM_MONITOR_API bool QlmMonitorSetVCPStringValue(const wchar_t* monitorId, int vcpCode, const wchar_t* value);

#ifdef __cplusplus
}
#endif

#endif
