// Which of Writer's displays an "upgrade" run targets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge_options.h"

struct BridgeMonitor {
  std::int32_t index = 0;  // Writer's index
  std::string name;        // as Writer returned it; a null name is empty
  std::wstring wideName;
};

struct MatchResult {
  BridgeMonitor monitor;
  std::wstring strategy;  // "sourceName", "name-exact", "name-fuzzy", "index-exact", "index-position" or "single-device"
};

// The first rule that yields exactly one display wins: source name, exact and
// then fuzzy monitor name, Writer index, position, the only display. The
// monitor id takes no part.
std::optional<MatchResult> MatchTargetMonitor(const std::vector<BridgeMonitor>& displays, const BridgeOptions& options);

// "[index] name" of each display, joined by " | "; "<empty>" for none.
std::wstring FormatDeviceList(const std::vector<BridgeMonitor>& displays);
