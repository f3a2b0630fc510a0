// The steps of one firmware update as progress reports name them, and how far
// along the whole update each step is.
#pragma once

#include <cstdint>

namespace writer::orchestration {

enum class FlashingPhase : std::int32_t {
  Idle = 0,
  Initializing = 1,
  LoadingRules = 2,
  LoadingFirmware = 3,
  DetectingInterface = 4,
  DetectingPartition = 5,
  CheckingPermission = 6,
  SettingUpResources = 7,
  BackingUpData = 8,
  InvalidatingTag = 9,
  Erasing = 10,
  Programming = 11,
  Verifying = 12,
  ValidatingTag = 13,
  Validating = 14,
  Deinitializing = 15,
  Completed = 16,
  Error = 17,
};

// "Initializing", "Loading Rules", ...; "Unknown" for any other value.
const char* GetPhaseName(FlashingPhase phase);

// Percent of the whole update at a step of a phase (truncated).
std::uint8_t OverallPercent(FlashingPhase phase, std::uint32_t current, std::uint32_t total);

// Percent of the whole update when a phase starts.
std::uint8_t PhaseStartPercent(FlashingPhase phase);

// Percent of one phase (rounded to nearest).
std::uint8_t PhasePercent(std::uint32_t current, std::uint32_t total);

}  // namespace writer::orchestration
