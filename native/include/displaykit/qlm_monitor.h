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
/* Every present monitor device with the identity of its stored EDID, as a
   UTF-8 JSON list; "null" when none has one, empty when the devices cannot
   be listed. Prints a summary of each EDID to standard output. */
QLM_MONITOR_API char* QlmMonitorGetMonitorsEDIDInfo(void);

#ifdef __cplusplus
}
#endif

#endif
