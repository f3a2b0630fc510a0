// What the simulated driver libraries share: whether the machine's driver
// installed the module's file, the status a fault rule asks for, and the
// hex text of bytes for the recorder.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "sim/drivers.h"
#include "sim/world.h"

namespace sim_driver {

inline std::string FileNameOf(HINSTANCE module) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  std::string name;
  for (DWORD i = n; i > 0 && path[i - 1] != L'\\' && path[i - 1] != L'/'; --i)
    name.insert(name.begin(), static_cast<char>(path[i - 1]));
  return name;
}

// The DllMain answer of a driver module: loads only when installed.
inline BOOL AttachWhenInstalled(std::string_view gpu, HINSTANCE self) {
  try {
    return sim::DriverLibraryInstalled(gpu, FileNameOf(self)) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

// The status a fault rule at `point` answers: a decimal number as given,
// any other effect `failure`.
inline std::optional<int> Spoiled(const char* point, int failure) {
  const auto effect = sim::World::Get().TheFaults().Hit(point);
  if (!effect) return std::nullopt;
  char* end = nullptr;
  const long status = std::strtol(effect->c_str(), &end, 0);
  return end && *end == '\0' && end != effect->c_str() ? static_cast<int>(status) : failure;
}

inline std::string Hex(const void* data, std::size_t size) {
  return sim::HexBytes({static_cast<const std::uint8_t*>(data), size});
}

template <typename... Args>
std::string Printf(const char* format, Args... args) {
  char text[200];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace sim_driver
