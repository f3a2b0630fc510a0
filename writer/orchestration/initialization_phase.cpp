/*
 * Makes sure the transport exists and is connected, and connects it only when it is not connected
 * already.
 */
#include "writer/orchestration/phases.h"

namespace writer::orchestration {

core::ErrorCode InitializationPhase::Execute(FlashingContext& context) {
  context.ReportPhase(GetPhase());
  if (!context.transport) return core::ErrorCode::TransportNotConnected;
  context.ReportProgress(1, 2, "Checking transport connection");
  if (!context.transport->IsConnected()) {
    // Connect's failure code ends the phase unchanged, so the retry strategy sees the transport's
    // own code.
    if (const core::ErrorCode code = context.transport->Connect(0); code != core::ErrorCode::Success) return code;
  }
  context.ReportProgress(2, 2, "Transport connected");
  return core::ErrorCode::Success;
}

}  // namespace writer::orchestration
