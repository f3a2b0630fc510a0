// Our stand-in for the Windows SDK's <devguid.h>: the device setup classes.
#pragma once

#include <windows.h>

inline constexpr GUID GUID_DEVCLASS_MONITOR = {0x4d36e96e, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
