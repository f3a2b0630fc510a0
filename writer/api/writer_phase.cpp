/*
 * Translates the orchestrator's phases into the public WriterPhase numbering, case by case by
 * name, so the public values 0 to 14 do not depend on how FlashingPhase is numbered. A
 * FlashingPhase value without a listed case falls to default, including one cast from an
 * out-of-range number.
 */
#include "writer/api/writer_phase.h"

namespace writer::api {

using orchestration::FlashingPhase;

WriterPhase MapPhase(FlashingPhase phase) {
  switch (phase) {
    case FlashingPhase::Idle: return WriterPhase::Idle;
    case FlashingPhase::Initializing: return WriterPhase::Initializing;
    case FlashingPhase::LoadingRules: return WriterPhase::LoadingRules;
    case FlashingPhase::LoadingFirmware: return WriterPhase::LoadingFirmware;
    case FlashingPhase::DetectingInterface: return WriterPhase::DetectingInterface;
    case FlashingPhase::CheckingPermission: return WriterPhase::CheckingPermission;
    case FlashingPhase::SettingUpResources: return WriterPhase::SettingUpResources;
    case FlashingPhase::BackingUpData: return WriterPhase::BackingUpData;
    case FlashingPhase::Erasing: return WriterPhase::Erasing;
    case FlashingPhase::Programming: return WriterPhase::Programming;
    case FlashingPhase::Verifying: return WriterPhase::Verifying;
    case FlashingPhase::Validating: return WriterPhase::Validating;
    case FlashingPhase::Deinitializing: return WriterPhase::Deinitializing;
    case FlashingPhase::Completed: return WriterPhase::Completed;
    default: return WriterPhase::Error;
  }
}

}  // namespace writer::api
