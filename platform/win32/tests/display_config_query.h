// The display configuration's paths and modes as QueryDisplayConfig gives them.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace test {

// Paths and modes filled by one QueryDisplayConfig call; each path's sourceInfo.modeInfoIdx and
// targetInfo.modeInfoIdx index into modes.
struct DisplayConfig {
  std::vector<DISPLAYCONFIG_PATH_INFO> paths;
  std::vector<DISPLAYCONFIG_MODE_INFO> modes;
};

// Sizes both vectors with GetDisplayConfigBufferSizes under the same flags, then queries into
// them; failures only record EXPECT errors, so callers should assert the sizes themselves.
inline DisplayConfig QueryDisplayConfigOf(UINT32 flags) {
  UINT32 pathCount = 0, modeCount = 0;
  EXPECT_EQ(GetDisplayConfigBufferSizes(flags, &pathCount, &modeCount), ERROR_SUCCESS);
  DisplayConfig config{std::vector<DISPLAYCONFIG_PATH_INFO>(pathCount),
                       std::vector<DISPLAYCONFIG_MODE_INFO>(modeCount)};
  EXPECT_EQ(QueryDisplayConfig(flags, &pathCount, config.paths.data(), &modeCount, config.modes.data(), nullptr),
            ERROR_SUCCESS);
  return config;
}

}  // namespace test
