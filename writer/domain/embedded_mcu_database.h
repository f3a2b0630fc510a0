// The NT68-family MCU models compiled into Writer, keyed by their 16-bit id.
#pragma once

#include <vector>

#include "writer/domain/database_provider.h"

namespace writer::domain {

class EmbeddedMcuDatabase final : public IMcuDatabaseProvider {
 public:
  std::optional<McuInfo> FindByMcuId(std::uint16_t mcuId) const override;
  std::optional<McuInfo> FindByName(const std::string& modelName) const override;
  bool Contains(std::uint16_t mcuId) const override;
  std::vector<McuInfo> GetAll() const override;
  std::vector<McuInfo> FindByFamily(const std::string& familyName) const override;
  std::size_t Count() const override;

  // Fills the built-in table (empty until then).
  void Initialize();
  void AddEntry(std::uint16_t mcuId, const std::string& modelName, const std::string& familyName,
                std::uint32_t firstNumber, std::uint32_t thirdNumber, bool is500Family, bool secondMark,
                std::uint8_t clockByte);

 private:
  std::vector<McuInfo> entries_;
};

}  // namespace writer::domain
