/*
 * Gives the flash's manufacturer id when it is one of seven listed ids; otherwise, or with no
 * flash, it gives 0.
 */
#include "writer/orchestration/phases.h"

namespace writer::orchestration {

std::uint8_t FlashVendorByte(const std::optional<domain::FlashInfo>& flash) {
  if (!flash) return 0;
  switch (flash->manufacturerId) {
    case 0x01:
    case 0x1C:
    case 0x20:
    case 0x9D:
    case 0xC2:
    case 0xC8:
    case 0xEF:
      return flash->manufacturerId;
    default:
      return 0;
  }
}

}  // namespace writer::orchestration
