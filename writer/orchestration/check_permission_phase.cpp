/*
 * Checks the detected MCU and flash against the optional rule set. The deny list is checked first,
 * then the allow list, and an empty allow list allows every id.
 */
#include <algorithm>

#include "writer/orchestration/phases.h"

namespace writer::orchestration {

using core::ErrorCode;

namespace {

template <typename Id>
bool Listed(const std::vector<Id>& list, Id id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

ErrorCode CheckPermissionPhase::Execute(FlashingContext& context) {
  context.ReportPhase(GetPhase());
  if (!context.rules) {
    context.ReportProgress(1, 1, "No rules - all updates allowed");
    return ErrorCode::Success;
  }
  const RuleSet& rules = *context.rules;
  context.ReportProgress(1, 3, "Checking MCU permissions");
  // An MCU or flash that was not detected passes unchecked.
  if (context.mcu) {
    // Denial wins: an id on both lists is refused as blacklisted.
    if (Listed(rules.mcuDenyList, context.mcu->mcuId)) return ErrorCode::ModelBlacklisted;
    if (!rules.mcuAllowList.empty() && !Listed(rules.mcuAllowList, context.mcu->mcuId))
      return ErrorCode::ModelNotWhitelisted;
  }
  context.ReportProgress(2, 3, "Checking Flash permissions");
  if (context.flash) {
    const std::uint32_t id = context.flash->JedecId();
    // A denied flash and a flash missing from the allow list get the same code.
    if (Listed(rules.flashDenyList, id) || (!rules.flashAllowList.empty() && !Listed(rules.flashAllowList, id)))
      return ErrorCode::FlashNotPermitted;
  }
  context.ReportProgress(3, 3, "Permission check passed");
  return ErrorCode::Success;
}

}  // namespace writer::orchestration
