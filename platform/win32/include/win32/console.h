// The standard handles and console output.
#pragma once

#include "win32/types.h"

// Standard handle selectors are small negative numbers cast to DWORD, so STD_OUTPUT_HANDLE is
// 0xFFFFFFF5. WriteConsole resolves to the W or A writer by UNICODE.
#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)

extern "C" {
HANDLE WINAPI GetStdHandle(DWORD which);
// charCount and charsWritten count characters of the buffer's form.
BOOL WINAPI WriteConsoleW(HANDLE console, const VOID* buffer, DWORD charCount, LPDWORD charsWritten, LPVOID reserved);
BOOL WINAPI WriteConsoleA(HANDLE console, const VOID* buffer, DWORD charCount, LPDWORD charsWritten, LPVOID reserved);
BOOL WINAPI SetConsoleOutputCP(UINT codePage);
BOOL WINAPI SetConsoleCP(UINT codePage);
UINT WINAPI GetConsoleOutputCP();
UINT WINAPI GetConsoleCP();
}

#ifdef UNICODE
#define WriteConsole WriteConsoleW
#else
#define WriteConsole WriteConsoleA
#endif
