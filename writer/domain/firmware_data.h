// One parsed firmware image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace writer::domain {

enum class FirmwareFormat : std::uint32_t {
  None = 0,  // an empty file
  Bin = 1,
  Img = 2,
};

struct FirmwareData {
  std::vector<std::uint8_t> data;  // the bytes to program
  std::string version;             // IMG: "1.0.2.10"; BIN: empty
  std::uint32_t checksum = 0;      // BIN: byte sum; IMG: the header's value, unchecked
  FirmwareFormat format = FirmwareFormat::None;
  std::uint32_t size = 0;          // BIN: the file length; IMG: the header's size, never above data.size()
};

}  // namespace writer::domain
