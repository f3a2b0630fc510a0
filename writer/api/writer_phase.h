// The phase a session reports to its caller.
#pragma once

#include <cstdint>

#include "writer/orchestration/flashing_phase.h"

namespace writer::api {

enum class WriterPhase : std::int32_t {
  Idle = 0,
  Initializing = 1,
  LoadingRules = 2,
  LoadingFirmware = 3,
  DetectingInterface = 4,
  CheckingPermission = 5,
  SettingUpResources = 6,
  BackingUpData = 7,
  Erasing = 8,
  Programming = 9,
  Verifying = 10,
  Validating = 11,
  Deinitializing = 12,
  Completed = 13,
  Error = 14,
};

// Every orchestrator phase without a public counterpart is Error.
WriterPhase MapPhase(orchestration::FlashingPhase phase);

}  // namespace writer::api
