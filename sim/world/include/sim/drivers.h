// Which graphics drivers the simulated PC has installed: the library files
// of each GPU kind's driver. By default a kind's driver is installed, with
// all its files, when the display tree has an adapter of that kind; the
// section "drivers" says otherwise per kind:
//   "drivers": {"amd": {"libraries": ["atiadlxy.dll"]}, "nvidia": {"libraries": []}}
// The simulated driver libraries refuse to load (their DllMain fails) when
// their file is not installed.
#pragma once

#include <string>
#include <string_view>

#include "sim/export.h"

namespace sim {

// `gpu` is "nvidia", "intel" or "amd"; the file name is compared without
// regard to case.
SIMPC_API bool DriverLibraryInstalled(std::string_view gpu, std::string_view fileName);

}  // namespace sim
