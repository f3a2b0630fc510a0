// Reading the words of one command line into the settings object.
#pragma once

#include "isp_settings.h"

namespace ispfront {

// 1 when the line is accepted (the records are complete), 0 when refused;
// a refusal has printed its reason to stdout, the parser's errors went to
// stderr.
int ParseCommandLine(IspSettings& settings, int argc, char** argv);

}  // namespace ispfront
