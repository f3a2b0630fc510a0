// What InitializeMcu writes into the scaler's registers for each MCU model:
// one register table, and the extra steps some models need.
#pragma once

#include <cstdint>
#include <span>

namespace writer::protocol {

struct SramWrite {
  std::uint16_t address;
  std::uint8_t value;
};

// Read the register, keep the bits of `mask`, OR in `value`, write it back.
struct SramMaskedUpdate {
  std::uint16_t address;
  std::uint8_t mask;
  std::uint8_t value;
};

struct McuInitPlan {
  std::span<const SramWrite> table;               // written in order, duplicates included
  bool spiControllerSetup = false;                // before the table
  bool setF0d3Bit1 = false;                       // after the table
  std::span<const SramMaskedUpdate> maskedUpdates;  // after that
};

// An MCU without a table gets an empty plan.
McuInitPlan McuInitPlanFor(std::uint16_t mcuId);

// The two SPI controller set-up sequences, each written to 0xCD80 onwards.
inline constexpr std::uint8_t kSpiSetupSequences[2][4] = {{0x08, 0x00, 0x02, 0x9F}, {0x08, 0x00, 0x12, 0x9F}};

}  // namespace writer::protocol
