// Windows' low-level monitor configuration (dxva2): standard MCCS VCP
// features and the capabilities string of one physical monitor. Our own
// declarations, for both builds (mingw-w64 has none).
#pragma once

#include <windows.h>

#include <physicalmonitorenumerationapi.h>

typedef enum _MC_VCP_CODE_TYPE { MC_MOMENTARY, MC_SET_PARAMETER } MC_VCP_CODE_TYPE, *LPMC_VCP_CODE_TYPE;

extern "C" {
BOOL WINAPI GetVCPFeatureAndVCPFeatureReply(HANDLE physicalMonitor, BYTE vcpCode, LPMC_VCP_CODE_TYPE codeType,
                                            LPDWORD currentValue, LPDWORD maximumValue);
BOOL WINAPI SetVCPFeature(HANDLE physicalMonitor, BYTE vcpCode, DWORD newValue);
// The length includes the closing NUL.
BOOL WINAPI GetCapabilitiesStringLength(HANDLE physicalMonitor, LPDWORD capabilitiesStringLengthInCharacters);
BOOL WINAPI CapabilitiesRequestAndCapabilitiesReply(HANDLE physicalMonitor, LPSTR asciiCapabilitiesString,
                                                    DWORD capabilitiesStringLengthInCharacters);
}
