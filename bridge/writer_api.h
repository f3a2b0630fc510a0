// The part of Writer's C interface that LumoBridge binds at run time. The two
// modules never link, so LumoBridge keeps its own copy of these declarations;
// no definition is ever linked in: LumoBridge only takes their types.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// Empty for LumoBridge; a module that implements the interface defines it as
// its export attribute before including this header.
#ifndef WRITER_API
#define WRITER_API
#endif

extern "C" {

// One reachable display; Writer owns the name until its next listing.
struct WriterMonitorInfo {
  std::int32_t index;
  const char* name;
};

// One progress report; valid only during the callback.
struct WriterProgress {
  std::uint8_t percent;
  const char* text;  // null when there is no text
};

typedef void(__cdecl* WriterProgressCallback)(const WriterProgress* progress, void* context);

WRITER_API std::int32_t __cdecl Writer_GetMonitors(WriterMonitorInfo* out, std::int32_t capacity);
WRITER_API std::int32_t __cdecl Writer_UpdateFirmware(std::int32_t index, const char* firmwarePath,
                                                      WriterProgressCallback callback, void* context);
WRITER_API const char* __cdecl Writer_GetErrorMessage(std::int32_t code);

}  // extern "C"

// Writer's records have a fixed layout: the pointer follows the first member
// at pointer alignment (offset 4, 8 bytes in all, in the 32-bit build).
static_assert(offsetof(WriterMonitorInfo, name) == sizeof(void*) && sizeof(WriterMonitorInfo) == 2 * sizeof(void*));
static_assert(offsetof(WriterProgress, text) == sizeof(void*) && sizeof(WriterProgress) == 2 * sizeof(void*));

// The public result codes that LumoBridge names.
enum WriterResultCode : std::int32_t {
  WRITER_SUCCESS = 0,
  WRITER_ERR_CONNECTION_FAILED = 1001,
  WRITER_ERR_NO_DISPLAY_FOUND = 1002,
  WRITER_ERR_FILE_NOT_FOUND = 2001,
  WRITER_ERR_INVALID_FILE_FORMAT = 2002,
  WRITER_ERR_MCU_NOT_FOUND = 3001,
  WRITER_ERR_FLASH_NOT_FOUND = 3002,
  WRITER_ERR_ERASE_FAILED = 5001,
  WRITER_ERR_PROGRAM_FAILED = 5002,
  WRITER_ERR_VERIFY_FAILED = 5003,
  WRITER_ERR_INVALID_PARAMETER = 7002,
  WRITER_ERR_UNKNOWN = 9999,
};
