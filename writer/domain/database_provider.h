// Lookups of the chips on a monitor's board.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/domain/flash_info.h"
#include "writer/domain/mcu_info.h"

namespace writer::domain {

// Read-only lookups over flash parts: every query is const, and each result comes back by value as
// an optional or a vector.
class IFlashDatabaseProvider {
 public:
  virtual ~IFlashDatabaseProvider() = default;
  // The key packs the three JEDEC bytes as FlashInfo::JedecId() does, with the manufacturer byte
  // in bits 16..23.
  virtual std::optional<FlashInfo> FindByJedecId(std::uint32_t jedecId) const = 0;
  virtual std::optional<FlashInfo> FindByName(const std::string& modelName) const = 0;
  virtual bool Contains(std::uint32_t jedecId) const = 0;
  virtual std::vector<FlashInfo> GetAll() const = 0;
  virtual std::vector<FlashInfo> FindByManufacturer(const std::string& vendorName) const = 0;
  virtual std::size_t Count() const = 0;
};

// The MCU counterpart, keyed by the 16-bit MCU id.
class IMcuDatabaseProvider {
 public:
  virtual ~IMcuDatabaseProvider() = default;
  virtual std::optional<McuInfo> FindByMcuId(std::uint16_t mcuId) const = 0;
  virtual std::optional<McuInfo> FindByName(const std::string& modelName) const = 0;
  // EmbeddedMcuDatabase answers this through FindByMcuId.
  virtual bool Contains(std::uint16_t mcuId) const = 0;
  virtual std::vector<McuInfo> GetAll() const = 0;
  virtual std::vector<McuInfo> FindByFamily(const std::string& familyName) const = 0;
  virtual std::size_t Count() const = 0;
};

}  // namespace writer::domain
