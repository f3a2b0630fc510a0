// The flash parts compiled into Writer, keyed by their JEDEC id.
#pragma once

#include <vector>

#include "writer/domain/database_provider.h"

namespace writer::domain {

class EmbeddedFlashDatabase final : public IFlashDatabaseProvider {
 public:
  std::optional<FlashInfo> FindByJedecId(std::uint32_t jedecId) const override;
  std::optional<FlashInfo> FindByName(const std::string& modelName) const override;
  bool Contains(std::uint32_t jedecId) const override;
  std::vector<FlashInfo> GetAll() const override;
  std::vector<FlashInfo> FindByManufacturer(const std::string& vendorName) const override;
  std::size_t Count() const override;

  // Fills the built-in table (empty until then).
  void Initialize();
  // `sizeUnits` counts 512-byte units; an erase time of 0 means the part has no such erase.
  void AddEntry(std::uint8_t manufacturerId, std::uint8_t memoryType, std::uint8_t capacityId,
                const std::string& modelName, const std::string& vendorName, std::uint8_t sectorEraseOpcode,
                std::uint8_t block32EraseOpcode, std::uint8_t block64EraseOpcode, std::uint8_t chipEraseOpcode,
                std::uint32_t sizeUnits, std::uint32_t sectorEraseMs, std::uint32_t block32EraseMs,
                std::uint32_t block64EraseMs, std::uint32_t chipEraseMs, bool fourByteAddress);

 private:
  std::vector<FlashInfo> entries_;
};

}  // namespace writer::domain
