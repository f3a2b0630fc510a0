// Which graphics drivers the simulated PC has installed: the library files
// of each GPU kind's driver. By default a kind's driver is installed, with
// all its files, when the display tree has an adapter of that kind; the
// section "drivers" says otherwise per kind:
//   "drivers": {"amd": {"libraries": ["atiadlxy.dll"]}, "nvidia": {"libraries": []}}
// The simulated driver libraries refuse to load (their DllMain fails) when
// their file is not installed. The COM classes of an installed driver
// library are registered: the Intel driver's IgfxExt.dll serves the CUI
// object "IgfxExt.CUIExternal".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sim/export.h"

namespace sim {

// `gpu` is "nvidia", "intel" or "amd"; the file name is compared without
// regard to case.
SIMPC_API bool DriverLibraryInstalled(std::string_view gpu, std::string_view fileName);

// A registered COM class: its ProgID, its class id as "{...}" text, and the
// file of the in-process server that serves it.
struct ComClass {
  std::string progId;
  std::string clsid;
  std::string server;
};
// The class a ProgID or class id text names, when its server is installed;
// compared without regard to case.
SIMPC_API std::optional<ComClass> RegisteredComClass(std::string_view progIdOrClsid);

}  // namespace sim
