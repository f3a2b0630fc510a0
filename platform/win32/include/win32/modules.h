// Loading modules by name, binding exports, and the module's own identity.
#pragma once

#include "win32/types.h"

// The reason codes a module's entry point receives: 1 when the module is loaded into the process,
// 0 when it is unloaded, and 2 and 3 as a thread starts and ends.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// These bits are OR'ed into LoadLibraryEx's flags. LOAD_LIBRARY_SEARCH_DEFAULT_DIRS (0x1000) is a
// bit of its own, not the union of the four bits before it (0x0F00).
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200
#define LOAD_LIBRARY_SEARCH_USER_DIRS 0x00000400
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008

// For GetModuleHandleExW, FROM_ADDRESS reads name as an address inside the module.
// UNCHANGED_REFCOUNT takes no reference, so no FreeLibrary is owed for the result.
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004

extern "C" {
HMODULE WINAPI LoadLibraryW(LPCWSTR name);
HMODULE WINAPI LoadLibraryA(LPCSTR name);
HMODULE WINAPI LoadLibraryExW(LPCWSTR name, HANDLE reserved, DWORD flags);
HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE reserved, DWORD flags);
BOOL WINAPI FreeLibrary(HMODULE module);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
HMODULE WINAPI GetModuleHandleW(LPCWSTR name);
HMODULE WINAPI GetModuleHandleA(LPCSTR name);
BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module);
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
BOOL WINAPI SetDllDirectoryW(LPCWSTR path);
BOOL WINAPI SetDllDirectoryA(LPCSTR path);
DWORD WINAPI GetDllDirectoryW(DWORD size, LPWSTR buffer);
}

#ifdef UNICODE
// Only the wide forms get a generic name, and only under UNICODE; otherwise callers spell out the
// W or A function.
#define LoadLibrary LoadLibraryW
#define LoadLibraryEx LoadLibraryExW
#define GetModuleHandle GetModuleHandleW
#define GetModuleFileName GetModuleFileNameW
#define SetDllDirectory SetDllDirectoryW
#define GetDllDirectory GetDllDirectoryW
#endif
