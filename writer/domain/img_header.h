// The fixed part of an IMG file: a 64-byte header that starts with "VIZ5".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace writer::domain {

inline constexpr std::size_t kImgHeaderSize = 64;

inline bool HasImgMagic(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "VIZ5", 4) == 0;
}

}  // namespace writer::domain
