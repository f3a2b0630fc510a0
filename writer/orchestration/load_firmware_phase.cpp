#include "writer/orchestration/phases.h"

namespace writer::orchestration {

core::ErrorCode LoadFirmwarePhase::Execute(FlashingContext& context) {
  context.ReportPhase(GetPhase());
  context.ReportProgress(1, 2, "Loading firmware");
  if (!context.firmware) return core::ErrorCode::FileNotFound;
  const domain::FirmwareData& firmware = *context.firmware;
  // A size beyond the data would program bytes the image does not have; refuse it before anything is erased.
  if (firmware.data.empty() || firmware.format == domain::FirmwareFormat::None || firmware.size == 0 ||
      firmware.size > firmware.data.size())
    return core::ErrorCode::InvalidFileFormat;
  context.ReportProgress(2, 2, "Firmware loaded successfully");
  return core::ErrorCode::Success;
}

}  // namespace writer::orchestration
