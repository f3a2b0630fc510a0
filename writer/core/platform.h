// The path by which the vendor I2C library reaches the display. The numbers
// are also the platform ids handed to the library.
#pragma once

#include <cstdint>
#include <string>

namespace writer::core {

enum class Platform : std::int32_t {
  Unknown = 0,
  Intel = 1,
  NVIDIA = 2,
  AMD = 3,
  USB_Cypress = 4,
  USB_FTDI = 5,
  UART = 6,
};

// "Intel", "NVIDIA", ...; "Unknown" for 0 and every value outside 1..6.
std::string GetPlatformName(Platform platform);

}  // namespace writer::core
