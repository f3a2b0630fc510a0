// What the simulated IspEngine and SignCheck share: one call noted with the
// simulated PC, and the result it answers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "sim/isp_libraries.h"

namespace sim_isp {

// A copy of `size` bytes at `data` (nothing for null).
std::vector<std::uint8_t> CopyOf(const void* data, std::size_t size);
// Notes the call and answers the export's result; any failure of the
// simulator itself answers `onFailure`.
int Answer(sim::IspLibraryCall call, int onFailure);
// The module's load and unload, with the current directory.
void NoteAttach(const char* library, DWORD reason);

}  // namespace sim_isp
