#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "writer/core/error_code.h"
#include "writer/orchestration/flashing_phase.h"

namespace writer::orchestration {

struct ProgressInfo {
  FlashingPhase phase = FlashingPhase::Idle;
  std::string phaseName;  // GetPhaseName(phase)
  std::uint32_t current = 0;
  std::uint32_t total = 0;
  std::uint8_t phasePercent = 0;
  std::uint8_t overallPercent = 0;  // never lower than earlier in the same run
  std::string message;
};

using ProgressCallback = std::function<void(const ProgressInfo&)>;
// Called once when a phase finally fails, with "Phase failed: " + its name.
using ErrorCallback = std::function<void(core::ErrorCode, const std::string&)>;

}  // namespace writer::orchestration
