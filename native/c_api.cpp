// The C exports. Each serves CApiMonitors and reports failure only through
// its result; no exception leaves one.
#include <cstdlib>

#include "c_callbacks.h"
#include "c_text.h"
#include "displaykit/qlm_monitor.h"
#include "hook_thread.h"
#include "monitors.h"
#include "text_conversion.h"
#include "window_placement.h"

// The C interface passes truth values as one byte.
static_assert(sizeof(bool) == 1);

namespace {

// A text argument up to its first NUL; a null one is answered with the
// export's failure value.
std::wstring TextArgument(const wchar_t* text) { return std::wstring(text); }

template <typename Operation>
char* TextResult(Operation operation) noexcept {
  try {
    return CopyToCText(WStringToUtf8(operation().c_str()));
  } catch (...) {
    return CopyToCText({});
  }
}

}  // namespace

extern "C" bool QlmMonitorInit(void) {
  try {
    return CApiMonitors.Init();
  } catch (...) {
    return false;
  }
}

extern "C" char* QlmMonitorGetMonitors(void) {
  return TextResult([] { return CApiMonitors.GetMonitors(); });
}

extern "C" void QlmMonitorFreeString(char* text) { std::free(text); }


extern "C" char* QlmMonitorGetWinList(void) {
  return TextResult([] { return CApiMonitors.GetWinList(); });
}

extern "C" void QlmMonitorSetWinConfig(const wchar_t* appName, const wchar_t* text) {
  if (!appName || !text) return;
  try {
    CApiMonitors.SetWinConfig(TextArgument(appName), TextArgument(text));
  } catch (...) {
  }
}

extern "C" char* QlmMonitorGetWinConfig(const wchar_t* appName) {
  if (!appName) return CopyToCText({});
  return TextResult([&] { return CApiMonitors.GetWinConfig(TextArgument(appName)); });
}

extern "C" char* QlmMonitorGetScreenAndWinInfo(const wchar_t* monitorId) {
  if (!monitorId) return CopyToCText({});
  return TextResult([&] { return CApiMonitors.GetSnap(TextArgument(monitorId)); });
}

extern "C" bool QlmMonitorSetWinPosAndSize(int x, int y, int width, int height, int window) {
  try {
    return SetWinPosAndSize(x, y, width, height, window);
  } catch (...) {
    return false;
  }
}

extern "C" void QlmMonitoSetLogCallback(void*) {}

extern "C" void QlmMonitoSetWindowChangeCallback(CWindowChangeCallback callback) {
  SetCWindowChangeCallback(callback);
}

extern "C" void QlmMonitoSetMonitorChangeCallback(CMonitorChangeCallback callback) {
  SetCMonitorChangeCallback(callback);
}

extern "C" void QlmMonitoSetMonitorAttrChangeCallback(CMonitorAttrChangeCallback callback) {
  SetCMonitorAttrChangeCallback(callback);
}

extern "C" void QlmMonitorSetWinHook(void) {
  try {
    StartHookThread(CApiMonitors, CHookThreadProc);
  } catch (...) {
  }
}

// One and the same stop for both sides.
extern "C" void QlmMonitorUnsetWinHook(void) {
  try {
    StopHookThread();
  } catch (...) {
  }
}

extern "C" bool QlmMonitorHasDriver(void) {
  try {
    return QLMMonitors::HasDriver();
  } catch (...) {
    return false;
  }
}
