/*
 * Reports the rules phase and succeeds; it reads no file and leaves context.rules as it was.
 */
#include "writer/orchestration/phases.h"

namespace writer::orchestration {

core::ErrorCode LoadRulesPhase::Execute(FlashingContext& context) {
  context.ReportPhase(GetPhase());
  context.ReportProgress(1, 1, "Rules loaded (or skipped)");
  return core::ErrorCode::Success;
}

}  // namespace writer::orchestration
