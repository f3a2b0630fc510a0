/*
 * Reads the display configuration in two steps: GetDisplayConfigBufferSizes gives the counts to
 * size both arrays, then QueryDisplayConfig fills them and may report fewer, so both are trimmed
 * again. A failure returns the failing call's name and code, which QueryDisplayPaths logs under a
 * fixed StartCloseHDR prefix.
 */
#include "display_paths.h"

#include "logging.h"

std::optional<DisplayQueryFailure> ReadDisplayPaths(UINT32 flags, DisplayPaths& config) {
  UINT32 pathCount = 0, modeCount = 0;
  LONG result = GetDisplayConfigBufferSizes(flags, &pathCount, &modeCount);
  if (result != ERROR_SUCCESS) return DisplayQueryFailure{"GetDisplayConfigBufferSizes", result};
  config.paths.resize(pathCount);
  config.modes.resize(modeCount);
  result = QueryDisplayConfig(flags, &pathCount, config.paths.data(), &modeCount, config.modes.data(), nullptr);
  if (result != ERROR_SUCCESS) return DisplayQueryFailure{"QueryDisplayConfig", result};
  config.paths.resize(pathCount);
  config.modes.resize(modeCount);
  return std::nullopt;
}

bool QueryDisplayPaths(UINT32 flags, DisplayPaths& config) {
  if (const auto failure = ReadDisplayPaths(flags, config)) {
    LOG(ERROR) << "StartCloseHDR " << failure->call << " failed, error code: " << failure->code;
    return false;
  }
  return true;
}

bool SameAdapter(const LUID& a, const LUID& b) { return a.LowPart == b.LowPart && a.HighPart == b.HighPart; }
