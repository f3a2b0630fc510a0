// Threads and the identity of the running thread and process.
#pragma once

#include "win32/handles.h"

#define STILL_ACTIVE 259L
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

extern "C" {
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD WINAPI GetCurrentThreadId();
// Only from a thread made by CreateThread: the thread's routine is left (its
// frames unwound), then the module is freed and the thread ends with `code`.
__attribute__((noreturn)) void WINAPI ExitThread(DWORD code);
__attribute__((noreturn)) void WINAPI FreeLibraryAndExitThread(HMODULE module, DWORD code);
DWORD WINAPI GetCurrentProcessId();
}
