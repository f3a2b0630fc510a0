#include "writer_binding.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "bridge_text.h"

namespace {

constexpr std::int32_t kMonitorCapacity = 16;
constexpr const wchar_t* kBesideProgram[] = {L"Writer.dll", L"NvtI2C.dll"};

WriterEntryPoints g_writer;

template <typename Function>
bool Bind(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(GetProcAddress(module, name));
  return function != nullptr;
}

// The layout the suite ships: Writer.dll and NvtI2C.dll, files, beside the
// program. A program path that the buffer cannot hold counts as another.
bool ShippedLayout() {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  const std::wstring program(buffer, length);
  const auto slash = program.find_last_of(L'\\');
  if (length == 0 || length == MAX_PATH || slash == std::wstring::npos) return false;
  return std::all_of(std::begin(kBesideProgram), std::end(kBesideProgram), [&](const wchar_t* name) {
    const DWORD attributes = GetFileAttributesW((program.substr(0, slash + 1) + name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  });
}

}  // namespace

const WriterEntryPoints& Writer() { return g_writer; }

bool LoadWriter() {
  // Windows' standard order: the program's folder, the system folders, the
  // working folder, PATH. The working folder is where the updater is started
  // from, where the firmware was downloaded: a name the system folders lack
  // (a graphics driver's library that NvtI2C.dll probes for on a PC without
  // that driver) would be taken from there. Where Writer and NvtI2C.dll lie
  // beside the program, an empty DLL directory takes the working folder out
  // of every later search of the process; otherwise the standard order stays
  // and a Writer in the working folder is still found. Never ".": that would
  // put the working folder before the system folders.
  if (ShippedLayout()) SetDllDirectoryW(L"");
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
