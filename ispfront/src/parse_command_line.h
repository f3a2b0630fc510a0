// Reading the words of one command line into the settings object.
#pragma once

#include <string_view>

#include "isp_settings.h"

namespace ispfront {

// 1 when the line is accepted (the records are complete), 0 when refused;
// a refusal has printed its reason to stdout, the parser's errors went to
// stderr.
int ParseCommandLine(IspSettings& settings, int argc, char** argv);

// A whole command line as the exports take it: in the thread's ANSI code
// page, split into words (no more than kMaxWords), then parsed; 1 or 0 as
// above, 0 without a message when the line cannot be split.
int ReadCommandLine(IspSettings& settings, std::wstring_view commandLine);

}  // namespace ispfront
