/*
 * Puts the device in ISP mode if it is not already there and clears the flash's protection. On the
 * way out it protects the flash again and leaves ISP mode. The vendor byte of the detected flash
 * chooses the protect value.
 */
#include "writer/orchestration/phases.h"

namespace writer::orchestration {

using core::ErrorCode;

namespace {

// Passed to EnterIspMode, which allows up to four entry tries.
constexpr std::int32_t kExtraEntryAttempts = 3;

}  // namespace

ErrorCode SetupResourcesPhase::Execute(FlashingContext& context) {
  context.ReportPhase(GetPhase());
  if (!context.protocol) return ErrorCode::TransportNotConnected;
  if (!context.flash) return ErrorCode::FlashNotFound;
  protocol::IIspProtocol& isp = *context.protocol;
  context.ReportProgress(1, 3, "Entering ISP mode");
  if (!isp.IsInIspMode()) {
    if (const ErrorCode code = isp.EnterIspMode(kExtraEntryAttempts); code != ErrorCode::Success) return code;
  }
  context.ReportProgress(2, 3, "Unlocking flash");
  // If the unlock fails, the phase leaves ISP mode itself before returning the code.
  if (const ErrorCode code = isp.UnprotectFlash(FlashVendorByte(context.flash)); code != ErrorCode::Success) {
    isp.ExitIspMode();
    return code;
  }
  context.ReportProgress(3, 3, "Resources setup complete");
  return ErrorCode::Success;
}

ErrorCode SetupResourcesPhase::Cleanup(FlashingContext& context) {
  if (context.protocol) {
    // The results of protect and exit are ignored here, and Cleanup always reports success.
    context.protocol->ProtectFlash(FlashVendorByte(context.flash));
    context.protocol->ExitIspMode();
  }
  return ErrorCode::Success;
}

}  // namespace writer::orchestration
