// The one command of LumoBridge: check the command line, load Writer, pick
// the target display, flash the firmware and report every step.
#pragma once

#include <cstdint>

// The whole run; answers the result code, which is the process's exit code.
std::int32_t RunUpgradeCommand(int argc, const wchar_t* const argv[]);
