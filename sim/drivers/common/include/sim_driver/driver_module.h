// What the simulated driver libraries share: whether the machine's driver
// installed the module's file, the status a fault rule asks for, the hex
// text of bytes for the recorder, and the gathering of an I2C-over-AUX write.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// An I2C-over-AUX write that comes in pieces: each piece that more follow is
// kept with those before it to the same output and address, and the last
// hands back the whole message, which then goes on the bus at once.
class PendingWrite {
 public:
  // The whole message with the last piece; nothing while more follow.
  std::optional<std::vector<std::uint8_t>> Add(std::uintptr_t output, std::uint32_t address,
                                               std::span<const std::uint8_t> piece, bool more) {
    if (output_ != output || address_ != address) bytes_.clear();
    output_ = output;
    address_ = address;
    bytes_.insert(bytes_.end(), piece.begin(), piece.end());
    if (more) return std::nullopt;
    std::vector<std::uint8_t> message = std::move(bytes_);
    Drop();
    return message;
  }
  // Forgets what was kept (a read comes between).
  void Drop() { *this = {}; }

 private:
  std::uintptr_t output_ = 0;
  std::uint32_t address_ = 0;
  std::vector<std::uint8_t> bytes_;
};

template <typename... Args>
std::string Printf(const char* format, Args... args) {
  char text[200];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace sim_driver
