/* Writer.dll's C interface: the one-call firmware update (Writer_*) and the
   session interface (WriterCore_*). Every export uses the cdecl convention;
   texts are narrow. Records crossing the interface have the fixed layout of
   the 32-bit build. */
#pragma once

#include <windows.h>

#include <stdint.h>

#include "writer/api/result_codes.h"

/* Callers bind the exports by name; Writer's own sources define WRITER_API
   as an export before they include this header. */
#ifndef WRITER_API
#define WRITER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One reachable display. The name belongs to Writer and stays valid until the
   next Writer_GetMonitors. */
typedef struct WriterMonitorInfo {
  int32_t index;
  const char* name;
} WriterMonitorInfo;

/* Valid only during the callback; text is null when empty. */
typedef struct WriterProgress {
  uint8_t percent; /* 0 to 100 */
  const char* text;
} WriterProgress;

typedef void(__cdecl* WriterProgressCallback)(const WriterProgress* progress, void* context);

typedef struct WriterCoreSessionHandle* WriterCoreSession;

/* A session's progress report; the texts stay valid until the next report. */
typedef struct WriterCoreProgressInfo {
  int32_t phase; /* WriterPhase */
  const char* phaseName;
  uint32_t current;
  uint32_t total;
  uint8_t overallPercent; /* 0 to 100 */
  const char* message;
} WriterCoreProgressInfo;

typedef void(__cdecl* WriterCoreProgressCallback)(const WriterCoreProgressInfo* progress, void* context);
typedef void(__cdecl* WriterCoreErrorCallback)(WriterResult code, const char* message, void* context);

WRITER_API const char* __cdecl Writer_GetVersion(void);
WRITER_API void __cdecl Writer_GetVersionNumbers(int32_t* major, int32_t* minor, int32_t* patch);
WRITER_API int32_t __cdecl Writer_GetMonitors(WriterMonitorInfo* out, int32_t capacity);
/* Blocks until the update ends. The path is in the ANSI code page. */
WRITER_API WriterResult __cdecl Writer_UpdateFirmware(int32_t index, const char* firmwarePath,
                                                      WriterProgressCallback callback, void* context);
WRITER_API const char* __cdecl Writer_GetErrorMessage(WriterResult code);

WRITER_API const char* __cdecl WriterCore_GetVersion(void);
WRITER_API void __cdecl WriterCore_GetVersionNumbers(int32_t* major, int32_t* minor, int32_t* patch);
WRITER_API const char* __cdecl WriterCore_GetErrorMessage(WriterResult code);

WRITER_API WriterCoreSession __cdecl WriterCore_CreateSession(void);
WRITER_API void __cdecl WriterCore_DestroySession(WriterCoreSession session);
WRITER_API WriterResult __cdecl WriterCore_SetProgressCallback(WriterCoreSession session,
                                                               WriterCoreProgressCallback callback, void* context);
WRITER_API WriterResult __cdecl WriterCore_SetErrorCallback(WriterCoreSession session, WriterCoreErrorCallback callback,
                                                            void* context);
WRITER_API WriterResult __cdecl WriterCore_SetTargetDevice(WriterCoreSession session, int32_t index);
WRITER_API WriterResult __cdecl WriterCore_Initialize(WriterCoreSession session);
WRITER_API WriterResult __cdecl WriterCore_LoadRules(WriterCoreSession session, const char* rulesPath);
WRITER_API WriterResult __cdecl WriterCore_LoadFirmware(WriterCoreSession session, const char* firmwarePath);
WRITER_API WriterResult __cdecl WriterCore_DetectInterface(WriterCoreSession session);
WRITER_API WriterResult __cdecl WriterCore_CheckPermission(WriterCoreSession session);
WRITER_API WriterResult __cdecl WriterCore_SetupResources(WriterCoreSession session);
WRITER_API WriterResult __cdecl WriterCore_BackupData(WriterCoreSession session);
WRITER_API WriterResult __cdecl WriterCore_ExecuteFlashing(WriterCoreSession session);
/* Runs every phase again from the start. */
WRITER_API WriterResult __cdecl WriterCore_RetryPhase(WriterCoreSession session);
WRITER_API WriterResult __cdecl WriterCore_ValidateResult(WriterCoreSession session);
WRITER_API WriterResult __cdecl WriterCore_Deinitialize(WriterCoreSession session);
WRITER_API int32_t __cdecl WriterCore_GetCurrentPhase(WriterCoreSession session);
WRITER_API int32_t __cdecl WriterCore_IsRunning(WriterCoreSession session);
WRITER_API WriterResult __cdecl WriterCore_GetLastError(WriterCoreSession session);

#ifdef __cplusplus
}
#endif
