// The physical monitors behind a display monitor (dxva2), answered by the
// simulated PC's displays: the active monitors of the output that the
// display monitor shows.
#pragma once

#include <windows.h>

#define PHYSICAL_MONITOR_DESCRIPTION_SIZE 128

typedef struct _PHYSICAL_MONITOR {
  HANDLE hPhysicalMonitor;
  WCHAR szPhysicalMonitorDescription[PHYSICAL_MONITOR_DESCRIPTION_SIZE];
} PHYSICAL_MONITOR, *LPPHYSICAL_MONITOR;

extern "C" {
BOOL WINAPI GetNumberOfPhysicalMonitorsFromHMONITOR(HMONITOR monitor, LPDWORD numberOfPhysicalMonitors);
BOOL WINAPI GetPhysicalMonitorsFromHMONITOR(HMONITOR monitor, DWORD physicalMonitorArraySize,
                                            LPPHYSICAL_MONITOR physicalMonitorArray);
BOOL WINAPI DestroyPhysicalMonitor(HANDLE physicalMonitor);
BOOL WINAPI DestroyPhysicalMonitors(DWORD physicalMonitorArraySize, LPPHYSICAL_MONITOR physicalMonitorArray);
}
