// Writer.dll, loaded by name at run time and kept for the rest of the process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include "target_matching.h"
#include "writer_api.h"

struct WriterEntryPoints {
  decltype(&Writer_GetMonitors) getMonitors = nullptr;
  decltype(&Writer_UpdateFirmware) updateFirmware = nullptr;
  decltype(&Writer_GetErrorMessage) getErrorMessage = nullptr;
};

// The bound entry points; null members until LoadWriter succeeds.
const WriterEntryPoints& Writer();

// Loads "Writer.dll" by Windows' search, without the working folder where
// Writer and NvtI2C.dll lie beside the program, and binds its three entry
// points. On failure answers false with the system's last error left set.
bool LoadWriter();

// The displays Writer reaches, in Writer's order, at most 16.
std::vector<BridgeMonitor> QueryMonitors();
