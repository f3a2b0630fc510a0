// The flag that makes CreateWaitableTimerExW's timer a high-resolution one
// (Windows 10 1803 and later; older systems refuse it), which mingw's headers
// do not name yet.
#pragma once

#include <windows.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
