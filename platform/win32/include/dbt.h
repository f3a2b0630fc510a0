// Our stand-in for the Windows SDK's <dbt.h>: the events of WM_DEVICECHANGE.
#pragma once

#define DBT_DEVNODES_CHANGED 0x0007
#define DBT_DEVICEARRIVAL 0x8000
#define DBT_DEVICEREMOVECOMPLETE 0x8004
