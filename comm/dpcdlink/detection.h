// DpcdLink's full detection with choice.
#pragma once

#include <windows.h>

// Automatic: AMD, then Intel, then NVIDIA, the first that yields a device;
// manual: the vendor of the graphics type. 0, 29 (several candidates while
// StopIsp is set) or 0x800.
DWORD AUXInitialDev();
