#include "writer_binding.h"

#include <algorithm>

#include "bridge_text.h"

namespace {

constexpr std::int32_t kMonitorCapacity = 16;

WriterEntryPoints g_writer;

template <typename Function>
bool Bind(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(GetProcAddress(module, name));
  return function != nullptr;
}

}  // namespace

const WriterEntryPoints& Writer() { return g_writer; }

bool LoadWriter() {
  // Windows' own order finds Writer beside the program, else in the working
  // folder after the system folders. The DLL directory is left alone: set,
  // it would put the folder the updater is started from, where any download
  // may lie, before the system folders for every later load of the process,
  // the drivers' libraries that NvtI2C.dll loads among them.
  // Never freed: the entry points stay bound until the process ends.
  HMODULE module = LoadLibraryW(L"Writer.dll");
  if (!module) return false;
  WriterEntryPoints bound;
  if (!Bind(module, "Writer_GetMonitors", bound.getMonitors) ||
      !Bind(module, "Writer_UpdateFirmware", bound.updateFirmware) ||
      !Bind(module, "Writer_GetErrorMessage", bound.getErrorMessage))
    return false;
  g_writer = bound;
  return true;
}

std::vector<BridgeMonitor> QueryMonitors() {
  WriterMonitorInfo found[kMonitorCapacity] = {};
  const std::int32_t count = g_writer.getMonitors(found, kMonitorCapacity);
  std::vector<BridgeMonitor> displays;
  for (std::int32_t i = 0; i < std::min(count, kMonitorCapacity); ++i) {
    const char* name = found[i].name ? found[i].name : "";
    displays.push_back(BridgeMonitor{found[i].index, name, Utf8ToWide(name)});
  }
  return displays;
}
