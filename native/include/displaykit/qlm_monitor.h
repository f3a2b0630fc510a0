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

#ifdef __cplusplus
}
#endif

#endif
