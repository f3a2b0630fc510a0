// The C exports. Each serves CApiMonitors and reports failure only through
// its result; no exception leaves one.
#include <cstdlib>

#include "c_text.h"
#include "displaykit/qlm_monitor.h"
#include "monitors.h"
#include "text_conversion.h"

// The C interface passes truth values as one byte.
static_assert(sizeof(bool) == 1);

extern "C" bool QlmMonitorInit(void) {
  try {
    return CApiMonitors.Init();
  } catch (...) {
    return false;
  }
}

extern "C" char* QlmMonitorGetMonitors(void) {
  try {
    return CopyToCText(WStringToUtf8(CApiMonitors.GetMonitors().c_str()));
  } catch (...) {
    return CopyToCText({});
  }
}

extern "C" void QlmMonitorFreeString(char* text) { std::free(text); }

extern "C" bool QlmMonitorHasDriver(void) {
  try {
    return QLMMonitors::HasDriver();
  } catch (...) {
    return false;
  }
}
