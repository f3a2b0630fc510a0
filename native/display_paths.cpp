#include "display_paths.h"

#include "logging.h"

bool QueryDisplayPaths(UINT32 flags, DisplayPaths& config) {
  UINT32 pathCount = 0, modeCount = 0;
  LONG result = GetDisplayConfigBufferSizes(flags, &pathCount, &modeCount);
  if (result != ERROR_SUCCESS) {
    LOG(ERROR) << "StartCloseHDR GetDisplayConfigBufferSizes failed, error code: " << result;
    return false;
  }
  config.paths.resize(pathCount);
  config.modes.resize(modeCount);
  result = QueryDisplayConfig(flags, &pathCount, config.paths.data(), &modeCount, config.modes.data(), nullptr);
  if (result != ERROR_SUCCESS) {
    LOG(ERROR) << "StartCloseHDR QueryDisplayConfig failed, error code: " << result;
    return false;
  }
  config.paths.resize(pathCount);
  config.modes.resize(modeCount);
  return true;
}

bool SameAdapter(const LUID& a, const LUID& b) { return a.LowPart == b.LowPart && a.HighPart == b.HighPart; }
