/*
 * Turns phase starts and steps into ProgressInfo reports for the progress callback. It computes
 * the phase and overall percents and stops overall progress from falling within a run.
 */
#include "writer/orchestration/flashing_context.h"

#include <utility>

namespace writer::orchestration {

void FlashingContext::ReportPhase(FlashingPhase phase) {
  // Recorded even without a callback, because later ReportProgress calls take their phase from it.
  progressPhase = phase;
  if (!progressCallback) return;
  ProgressInfo info;
  info.phase = phase;
  info.phaseName = GetPhaseName(phase);
  // A phase start reports its name as the message and the phase's base percent, for example 18 for
  // Erasing.
  info.message = info.phaseName;
  info.overallPercent = PhaseStartPercent(phase);
  Deliver(std::move(info));
}

void FlashingContext::ReportProgress(std::uint32_t current, std::uint32_t total, const std::string& message) {
  if (!progressCallback) return;
  ProgressInfo info;
  info.phase = progressPhase;
  info.phaseName = GetPhaseName(progressPhase);
  info.current = current;
  info.total = total;
  info.phasePercent = PhasePercent(current, total);
  info.overallPercent = OverallPercent(progressPhase, current, total);
  info.message = message;
  Deliver(std::move(info));
}

void FlashingContext::ReportCompleted() {
  if (!progressCallback) return;
  ProgressInfo info;
  info.phase = FlashingPhase::Completed;
  info.phaseName = GetPhaseName(FlashingPhase::Completed);
  info.current = 1;
  info.total = 1;
  info.phasePercent = 100;
  info.overallPercent = 100;
  info.message = "Flashing completed successfully";
  Deliver(std::move(info));
}

// For example, after a report of 31, a later report computing 18 is sent as 31. The orchestrator
// resets the highest value to 0 at the start of each Run.
void FlashingContext::Deliver(ProgressInfo info) {
  // Progress never goes back within one run.
  if (info.overallPercent < highestOverallPercent)
    info.overallPercent = highestOverallPercent;
  else
    highestOverallPercent = info.overallPercent;
  progressCallback(info);
}

}  // namespace writer::orchestration
