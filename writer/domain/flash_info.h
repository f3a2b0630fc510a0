// One SPI flash part as the built-in table holds it.
#pragma once

#include <cstdint>
#include <string>

namespace writer::domain {

struct FlashInfo {
  std::uint8_t manufacturerId = 0;  // the three JEDEC bytes, in answer order
  std::uint8_t memoryType = 0;
  std::uint8_t capacityId = 0;
  std::string modelName;
  std::string vendorName;
  std::uint32_t size = 0;  // bytes
  std::uint32_t pageSize = 256;
  std::uint32_t sectorSize = 4096;
  std::uint32_t blockSize = 65536;
  std::uint32_t addressLength = 3;
  std::uint32_t sectorEraseTimeMs = 400;
  std::uint32_t blockEraseTimeMs = 2000;
  std::uint32_t chipEraseTimeMs = 200000;
  std::uint8_t sectorEraseOpcode = 0x20;
  std::uint8_t block32EraseOpcode = 0x52;
  std::uint8_t block64EraseOpcode = 0xD8;
  std::uint8_t chipEraseOpcode = 0xC7;
  bool fourByteAddress = false;

  std::uint32_t JedecId() const {
    return std::uint32_t{manufacturerId} << 16 | std::uint32_t{memoryType} << 8 | capacityId;
  }
};

// The record used for a flash that no database describes: only the id is known.
inline FlashInfo MakeDefaultFlashInfo(std::uint8_t manufacturerId, std::uint8_t memoryType,
                                      std::uint8_t capacityId) {
  FlashInfo info;
  info.manufacturerId = manufacturerId;
  info.memoryType = memoryType;
  info.capacityId = capacityId;
  return info;
}

}  // namespace writer::domain
