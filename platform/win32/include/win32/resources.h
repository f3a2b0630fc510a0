// String resources of a module.
#pragma once

#include "win32/types.h"

#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
// For MAKEINTRESOURCEW(101) the pointer value is 101, so its upper bits are zero and this test is
// true. A real string address at or above 0x10000 makes it false.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#ifdef UNICODE
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#else
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#endif

extern "C" {
int WINAPI LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferMax);
int WINAPI LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int bufferMax);
}

#ifdef UNICODE
#define LoadString LoadStringW
#endif
