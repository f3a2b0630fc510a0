// A property the fuzz target checks: when it does not hold, the run stops as
// a crash, with the condition and where it is, so libFuzzer keeps the input.
// The text goes where the sanitizers report, which stays open when libFuzzer
// silences the code's own standard error.
#pragma once

#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                          \
  do {                                                                                                 \
    if (!(condition)) {                                                                                \
      char text[512];                                                                                  \
      std::snprintf(text, sizeof text, "%s:%d: check failed: %s", __FILE__, __LINE__, #condition);    \
      __sanitizer_report_error_summary(text);                                                          \
      std::abort();                                                                                    \
    }                                                                                                  \
  } while (false)
