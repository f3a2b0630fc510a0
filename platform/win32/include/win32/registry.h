// Registry keys as far as the suite reads them: the hardware keys of the
// simulated monitor devices, opened through SetupAPI.
#pragma once

#include "win32/types.h"

typedef HKEY* PHKEY;
typedef DWORD REGSAM;

#define REG_NONE 0
#define REG_SZ 1
#define REG_BINARY 3
#define REG_MULTI_SZ 7

#define KEY_QUERY_VALUE 0x0001
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_READ 0x20019

extern "C" {
LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                             LPDWORD dataSize);
LONG WINAPI RegCloseKey(HKEY key);
}
