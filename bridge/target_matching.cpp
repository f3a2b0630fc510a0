/*
 * Picks the display an upgrade run targets by trying rules in a fixed order, each giving a match
 * only when one candidate remains, and formats the display list for event lines. Name rules
 * compare NormalizeName forms, so letter case, spaces and punctuation do not matter. A MatchResult
 * holds its own copy of the chosen BridgeMonitor.
 */
#include "target_matching.h"

#include "bridge_text.h"

namespace {

std::wstring_view TrimBlanks(std::wstring_view text) {
  const auto first = text.find_first_not_of(L" \t");
  if (first == std::wstring_view::npos) return {};
  // Spaces and tabs only: L"  x \t" gives L"x"; a text of blanks alone gives an empty view.
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

std::optional<MatchResult> OnlyOne(const std::vector<const BridgeMonitor*>& candidates, const wchar_t* strategy) {
  // No candidate and several candidates both give none, so an ambiguous rule falls through to the
  // next one.
  if (candidates.size() != 1) return std::nullopt;
  return MatchResult{*candidates.front(), strategy};
}

std::optional<MatchResult> MatchBySourceName(const std::vector<BridgeMonitor>& displays, const std::wstring& sourceName) {
  std::wstring_view source = TrimBlanks(sourceName);
  if (source.starts_with(L"\\\\.\\")) source.remove_prefix(4);
  const std::wstring wanted = NormalizeName(source);
  // A source name with no letters or digits skips this rule.
  if (wanted.empty()) return std::nullopt;
  std::vector<const BridgeMonitor*> candidates;
  for (const auto& display : displays) {
    const std::wstring name = NormalizeName(display.wideName);
    // Substring match: a wanted L"DISPLAY1" also hits L"DISPLAY10", and with both present the rule
    // gives nothing.
    if (!name.empty() && ContainsText(name, wanted)) candidates.push_back(&display);
  }
  return OnlyOne(candidates, L"sourceName");
}

std::optional<MatchResult> MatchByName(const std::vector<BridgeMonitor>& displays, const std::wstring& monitorName) {
  const std::wstring wanted = NormalizeName(monitorName);
  if (wanted.empty()) return std::nullopt;
  std::vector<const BridgeMonitor*> exact;
  std::vector<const BridgeMonitor*> fuzzy;
  for (const auto& display : displays) {
    const std::wstring name = NormalizeName(display.wideName);
    if (name == wanted) {
      exact.push_back(&display);
    } else if (!name.empty() && (ContainsText(name, wanted) || ContainsText(wanted, name))) {
      fuzzy.push_back(&display);
    }
  }
  // When several displays match exactly, the fuzzy list holds only the others, so one fuzzy
  // display can still win.
  if (auto match = OnlyOne(exact, L"name-exact")) return match;
  return OnlyOne(fuzzy, L"name-fuzzy");
}

}  // namespace

std::optional<MatchResult> MatchTargetMonitor(const std::vector<BridgeMonitor>& displays, const BridgeOptions& options) {
  if (auto match = MatchBySourceName(displays, options.sourceName)) return match;
  if (auto match = MatchByName(displays, options.monitorName)) return match;
  // The requested index defaults to 0, so without that option a display whose Writer index is 0 is
  // taken here.
  for (const auto& display : displays)
    if (display.index == options.requestedIndex) return MatchResult{display, L"index-exact"};
  // Position in the list, not Writer index: 2 with displays indexed 5, 6 and 7 gives the one
  // indexed 7.
  if (options.requestedIndex >= 0 && static_cast<std::size_t>(options.requestedIndex) < displays.size())
    return MatchResult{displays[static_cast<std::size_t>(options.requestedIndex)], L"index-position"};
  // Reached with one display only when the requested index is out of range, for example 3 or -1.
  if (displays.size() == 1) return MatchResult{displays.front(), L"single-device"};
  return std::nullopt;
}

std::wstring FormatDeviceList(const std::vector<BridgeMonitor>& displays) {
  if (displays.empty()) return L"<empty>";
  std::wstring list;
  for (const auto& display : displays) {
    if (!list.empty()) list += L" | ";
    // For example L"[0] Dell | [1] LG"; each name passes through CleanDisplayName, so a blank name
    // shows as L"<empty>".
    list += L"[" + std::to_wstring(display.index) + L"] " + CleanDisplayName(display.wideName);
  }
  return list;
}
