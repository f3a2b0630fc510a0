// DpcdLink's DPCD identity checks of a candidate display, through the native
// read of the backend that runs them.
#pragma once

#include <windows.h>

#include "comm/graphics_backend.h"

// The scaler maker's IEEE OUI, in DPCD byte order.
constexpr BYTE kScalerMakerOui[3] = {0x4B, 0x56, 0x4E};

// Whether the display carries the maker's OUI: as sink OUI (DPCD 0x400) or
// branch OUI (0x500); with CheckBranchOUIOnly 1 only as branch OUI beside an
// empty sink OUI, with another non-zero value only as branch OUI.
bool CheckDpcdOuiTable(IGraphicsBackend& backend);
// Whether the DPCD bytes from SPDPCDStartAddr on are those that SPDPCDData
// writes as hexadecimal digit pairs (blanks and commas between them, at most
// 16 bytes compared).
bool CheckSpecifyDPCD(IGraphicsBackend& backend);
