/*
 * Ends an update by locking the flash and leaving ISP mode, then marks progress as completed. It
 * succeeds even without a protocol.
 */
#include "writer/orchestration/phases.h"

namespace writer::orchestration {

core::ErrorCode DeinitializePhase::Execute(FlashingContext& context) {
  context.ReportPhase(GetPhase());
  if (!context.protocol) {
    context.ReportProgress(1, 1, "No protocol - skipping deinitialize");
  } else {
    // Best effort: the image is written and checked already.
    context.ReportProgress(1, 3, "Locking flash");
    // FlashVendorByte gives 0 when no flash was detected or its vendor is not in its list. The
    // return codes of both calls are ignored.
    context.protocol->ProtectFlash(FlashVendorByte(context.flash));
    context.ReportProgress(2, 3, "Exiting ISP mode");
    context.protocol->ExitIspMode();
    context.ReportProgress(3, 3, "Deinitialize complete");
  }
  // Set directly, so no report is sent for Completed here; the orchestrator's ReportCompleted
  // sends that report.
  context.progressPhase = FlashingPhase::Completed;
  return core::ErrorCode::Success;
}

}  // namespace writer::orchestration
