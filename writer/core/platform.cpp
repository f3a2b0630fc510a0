/*
 * Gives the name used in Writer_GetMonitors' display names. Unknown, and any value outside the
 * listed cases, falls through to "Unknown".
 */
#include "writer/core/platform.h"

namespace writer::core {

std::string GetPlatformName(Platform platform) {
  switch (platform) {
    case Platform::Intel: return "Intel";
    case Platform::NVIDIA: return "NVIDIA";
    case Platform::AMD: return "AMD";
    case Platform::USB_Cypress: return "USB_Cypress";
    case Platform::USB_FTDI: return "USB_FTDI";
    case Platform::UART: return "UART";
    case Platform::Unknown: break;
  }
  return "Unknown";
}

}  // namespace writer::core
