// The one handle table of the layer: files, find handles, threads, events and
// the standard handles all live in it, and CloseHandle closes any of them.
#pragma once

#include "win32/types.h"

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

extern "C" {
BOOL WINAPI CloseHandle(HANDLE object);
}
