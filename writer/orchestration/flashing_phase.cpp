/*
 * Maps each phase to a name and to a slice of the 0 to 100 overall progress, and turns step counts
 * into phase and overall percents. The slices in the table run back to back from Initializing at 0
 * to Completed at 100. A phase's overall percent is its base plus its span scaled by how far the
 * step is.
 */
#include "writer/orchestration/flashing_phase.h"

#include <optional>

namespace writer::orchestration {

namespace {

// The slice of overall progress from base to base + span.
struct PercentRange {
  FlashingPhase phase;
  std::uint8_t base;
  std::uint8_t span;
};

// Phase 14 has no range of its own.
constexpr PercentRange kPercentRanges[] = {
    {FlashingPhase::Initializing, 0, 2},        {FlashingPhase::LoadingRules, 2, 1},
    {FlashingPhase::LoadingFirmware, 3, 2},     {FlashingPhase::DetectingInterface, 5, 5},
    {FlashingPhase::DetectingPartition, 10, 1}, {FlashingPhase::CheckingPermission, 11, 1},
    {FlashingPhase::SettingUpResources, 12, 2}, {FlashingPhase::BackingUpData, 14, 3},
    {FlashingPhase::InvalidatingTag, 17, 1},    {FlashingPhase::Erasing, 18, 13},
    {FlashingPhase::Programming, 31, 55},       {FlashingPhase::Verifying, 86, 10},
    {FlashingPhase::ValidatingTag, 96, 2},      {FlashingPhase::Deinitializing, 98, 2},
    {FlashingPhase::Completed, 100, 0},
};

// Linear search of the table; a phase missing from it gets no range.
std::optional<PercentRange> RangeOf(FlashingPhase phase) {
  for (const PercentRange& range : kPercentRanges)
    if (range.phase == phase) return range;
  return std::nullopt;
}

// Capped before the cast so a value above 100 cannot wrap in 8 bits.
std::uint8_t AtMost100(std::uint64_t percent) { return static_cast<std::uint8_t>(percent > 100 ? 100 : percent); }

}  // namespace

const char* GetPhaseName(FlashingPhase phase) {
  switch (phase) {
    case FlashingPhase::Idle: return "Idle";
    case FlashingPhase::Initializing: return "Initializing";
    case FlashingPhase::LoadingRules: return "Loading Rules";
    case FlashingPhase::LoadingFirmware: return "Loading Firmware";
    case FlashingPhase::DetectingInterface: return "Detecting Interface";
    case FlashingPhase::DetectingPartition: return "Detecting Partition";
    case FlashingPhase::CheckingPermission: return "Checking Permission";
    case FlashingPhase::SettingUpResources: return "Setting Up Resources";
    case FlashingPhase::BackingUpData: return "Backing Up Data";
    case FlashingPhase::InvalidatingTag: return "Invalidating Tag";
    case FlashingPhase::Erasing: return "Erasing";
    case FlashingPhase::Programming: return "Programming";
    case FlashingPhase::Verifying: return "Verifying";
    case FlashingPhase::ValidatingTag: return "Validating Tag";
    case FlashingPhase::Validating: return "Validating";
    case FlashingPhase::Deinitializing: return "Deinitializing";
    case FlashingPhase::Completed: return "Completed";
    case FlashingPhase::Error: return "Error";
  }
  // Reached for values outside the enum, such as a cast from an unlisted integer.
  return "Unknown";
}

std::uint8_t OverallPercent(FlashingPhase phase, std::uint32_t current, std::uint32_t total) {
  if (phase == FlashingPhase::Completed) return 100;
  if (phase == FlashingPhase::Idle || phase == FlashingPhase::Error) return 0;
  // Truncated: 1 of 3 steps gives 33.
  const std::uint64_t stepPercent = total == 0 ? 0 : std::uint64_t{current} * 100 / total;
  if (const auto range = RangeOf(phase)) {
    // A finished step counts as exactly 100, so the phase reaches the end of its slice even when
    // current exceeds total.
    const std::uint64_t withinPhase = total != 0 && current >= total ? 100 : stepPercent;
    // Programming at 2 of 4 pages: 31 + 55 * 50 / 100 = 31 + 27 = 58, because integer division
    // drops the .5.
    return AtMost100(range->base + range->span * withinPhase / 100);
  }
  // Phases without a range keep the low 8 bits, as the reports always have.
  return static_cast<std::uint8_t>(stepPercent);
}

std::uint8_t PhaseStartPercent(FlashingPhase phase) {
  if (phase == FlashingPhase::Completed) return 100;
  // Phases without a range, such as Validating, start at 0.
  if (const auto range = RangeOf(phase)) return AtMost100(range->base);
  return 0;
}

std::uint8_t PhasePercent(std::uint32_t current, std::uint32_t total) {
  if (total == 0) return 0;
  if (current >= total) return 100;
  // Rounds to nearest by adding half the total: 2 of 3 gives (200 + 1) / 3 = 67, where
  // OverallPercent would truncate to 66.
  return static_cast<std::uint8_t>((std::uint64_t{current} * 100 + total / 2) / total);
}

}  // namespace writer::orchestration
