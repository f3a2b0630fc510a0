// Base types and calling-convention words of the Windows API, for a 64-bit
// Linux build (LP64: Windows' 32-bit LONG and DWORD are spelled out). Plain
// C as well, the one part of the layer that is: what a C header of the
// suite's modules needs (displaykit/qlm_monitor.h) for its C callers.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>
#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#include <cwchar>
#endif

#define WINAPI
#define APIENTRY
#define CALLBACK
#define __stdcall
#define __cdecl
// __declspec(dllexport) pastes to __declspec_dllexport, which is the default-visibility attribute,
// and dllimport expands to nothing. A word with no mapping here leaves an undefined name and fails
// to compile.
#define __declspec(what) __declspec_##what
#define __declspec_dllexport __attribute__((visibility("default")))
#define __declspec_dllimport
#define __declspec_noinline __attribute__((noinline))
#define __declspec_noreturn __attribute__((noreturn))

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#define MAX_PATH 260

typedef int BOOL;
typedef unsigned char BOOLEAN;
typedef unsigned char BYTE, UCHAR;
typedef char CHAR;
// WCHAR is the host wchar_t, four bytes on Linux. A wide string therefore holds one code point per
// unit rather than Windows' UTF-16 pairs.
typedef wchar_t WCHAR;
typedef short SHORT;
typedef unsigned short WORD, USHORT;
typedef int INT;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef int8_t INT8;
typedef uint8_t UINT8;
typedef int16_t INT16;
typedef uint16_t UINT16;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef uint32_t DWORD, ULONG;
typedef int64_t LONGLONG, LONG64, INT64;
typedef uint64_t ULONGLONG, DWORD64, UINT64;
typedef intptr_t INT_PTR, LONG_PTR, SSIZE_T;
typedef uintptr_t UINT_PTR, ULONG_PTR, DWORD_PTR, SIZE_T;
typedef float FLOAT;
// HRESULT is signed, so a set top bit makes a failure code such as 0x80020008 negative.
typedef LONG HRESULT;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM, LRESULT;

typedef void VOID, *PVOID, *LPVOID;
typedef const void* LPCVOID;
typedef BOOL *PBOOL, *LPBOOL;
typedef BYTE *PBYTE, *LPBYTE;
typedef WORD *PWORD, *LPWORD;
typedef DWORD *PDWORD, *LPDWORD;
typedef LONG *PLONG, *LPLONG;
typedef CHAR *PSTR, *LPSTR;
typedef const CHAR *PCSTR, *LPCSTR;
typedef WCHAR *PWSTR, *LPWSTR;
typedef const WCHAR *PCWSTR, *LPCWSTR;

#ifdef UNICODE
typedef WCHAR TCHAR;
// The two-level TEXT lets a macro argument expand before L is pasted on, so under UNICODE
// TEXT("a") becomes L"a".
#define __TEXT(s) L##s
#else
typedef CHAR TCHAR;
#define __TEXT(s) s
#endif
typedef TCHAR* LPTSTR;
typedef const TCHAR* LPCTSTR;
#define TEXT(s) __TEXT(s)

// Each handle kind is a pointer to its own struct, so passing an HWND where an HKEY is wanted
// fails to compile. HMODULE is HINSTANCE under another name.
#define DECLARE_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__* name
typedef void* HANDLE;
typedef HANDLE* PHANDLE;
DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HKEY);
DECLARE_HANDLE(HMONITOR);
DECLARE_HANDLE(HDC);
typedef INT_PTR (*FARPROC)(void);

// This is -1 widened to a pointer, with every bit set, and it is distinct from the null handle.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// Both structs overlay QuadPart with LowPart first, which on a little-endian host is its low 32
// bits. HighPart is signed here and unsigned in ULARGE_INTEGER.
typedef union _LARGE_INTEGER {
  struct { DWORD LowPart; LONG HighPart; };
  struct { DWORD LowPart; LONG HighPart; } u;
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef union _ULARGE_INTEGER {
  struct { DWORD LowPart; DWORD HighPart; };
  struct { DWORD LowPart; DWORD HighPart; } u;
  ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

typedef struct _GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} GUID, IID, CLSID;

// Worked through: LOWORD(0x12345678) is 0x5678 and HIWORD is 0x1234, while MAKELONG(0x5678,
// 0x1234) rebuilds 0x12345678 and MAKEWORD(0x34, 0x12) gives 0x1234.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(a)) | ((WORD)((BYTE)(b))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | ((DWORD)((WORD)(b))) << 16))
