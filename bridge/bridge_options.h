// The "upgrade" command line.
#pragma once

#include <cstdint>
#include <string>

struct BridgeOptions {
  std::wstring command;
  std::wstring firmwarePath;
  std::int32_t requestedIndex = 0;
  std::wstring monitorName;
  std::wstring monitorId;
  std::wstring sourceName;
};

// Argument 1 is the command; the options follow in any order and any letter
// case. An option without a value and any unknown argument are skipped; a
// repeated option keeps its last value.
BridgeOptions ParseBridgeOptions(int argc, const wchar_t* const argv[]);
