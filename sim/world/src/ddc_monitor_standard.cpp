// The monitor's standard MCCS side: what the standard Get VCP, Set VCP and
// capabilities exchanges mean, without their bytes.
#include <optional>
#include <string>
#include <string_view>

#include "sim/ddc_monitor.h"
#include "sim/world.h"

namespace sim {

namespace {

// Formats a VCP code as two uppercase hex digits for the record, so 0x0A gives "0A".
std::string CodeText(std::uint8_t code) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[code >> 4], kDigits[code & 0xF]};
}

// The effect of a fault at `point`, if one spoils this exchange.
std::optional<DdcMonitor::StandardAnswer> Spoiled(std::string_view point) {
  // Only an active fault spoils the exchange. bad_checksum and unsupported map to their own
  // answers, and any other effect maps to NoReply.
  const auto effect = World::Get().TheFaults().Hit(point);
  if (!effect) return std::nullopt;
  if (*effect == "bad_checksum") return DdcMonitor::StandardAnswer::BadChecksum;
  if (*effect == "unsupported") return DdcMonitor::StandardAnswer::Unsupported;
  return DdcMonitor::StandardAnswer::NoReply;
}

}  // namespace

// Each standard call records first, so spoiled calls still show in the record. These calls share
// features_ and capabilities_ with the byte-level side, so a value set through either side is seen
// by both.
DdcMonitor::StandardAnswer DdcMonitor::StandardGetVcp(const std::string& link, std::uint8_t code, Feature& out) {
  World::Get().TheRecorder().Record("mccs", "get_vcp", link + " " + CodeText(code));
  if (auto spoiled = Spoiled("mccs.get_vcp")) return *spoiled;
  const auto feature = features_.find(code);
  // An unknown code is Unsupported and leaves out as it was.
  if (feature == features_.end()) return StandardAnswer::Unsupported;
  out = feature->second;
  return StandardAnswer::Done;
}

DdcMonitor::StandardAnswer DdcMonitor::StandardSetVcp(const std::string& link, std::uint8_t code,
                                                      std::uint32_t value) {
  World::Get().TheRecorder().Record("mccs", "set_vcp", link + " " + CodeText(code) + " " + std::to_string(value));
  if (auto spoiled = Spoiled("mccs.set_vcp")) return *spoiled;
  // Only the low 16 bits are kept, so 0x12345 stores 0x2345. An unknown code gains a feature
  // entry, since no support check is made.
  features_[code].value = static_cast<std::uint16_t>(value);
  return StandardAnswer::Done;
}

DdcMonitor::StandardAnswer DdcMonitor::StandardCapabilities(const std::string& link, std::string& out) {
  World::Get().TheRecorder().Record("mccs", "capabilities", link);
  if (auto spoiled = Spoiled("mccs.capabilities")) return *spoiled;
  out = capabilities_;
  return StandardAnswer::Done;
}

}  // namespace sim
