// The C exports. Each serves CApiMonitors and reports failure only through
// its result; no exception leaves one. A text argument is read up to its
// first NUL; a null one is answered with the export's failure value.
#include <cstdlib>

#include "c_callbacks.h"
#include "c_export.h"
#include "displaykit/qlm_monitor.h"
#include "hook_thread.h"
#include "monitors.h"
#include "window_placement.h"

// The C interface passes truth values as one byte.
static_assert(sizeof(bool) == 1);

extern "C" bool QlmMonitorInit(void) {
  return platform::Guarded(false, [] { return CApiMonitors.Init(); });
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
  platform::Guarded([&] { CApiMonitors.SetWinConfig(appName, text); });
}

extern "C" char* QlmMonitorGetWinConfig(const wchar_t* appName) {
  if (!appName) return CopyToCText({});
  return TextResult([&] { return CApiMonitors.GetWinConfig(appName); });
}

extern "C" char* QlmMonitorGetScreenAndWinInfo(const wchar_t* monitorId) {
  if (!monitorId) return CopyToCText({});
  return TextResult([&] { return CApiMonitors.GetSnap(monitorId); });
}

extern "C" bool QlmMonitorSetWinPosAndSize(int x, int y, int width, int height, int window) {
  return platform::Guarded(false, [&] { return SetWinPosAndSize(x, y, width, height, window); });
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
  platform::Guarded([] { StartHookThread(CApiMonitors, CHookThreadProc); });
}

// One and the same stop for both sides.
extern "C" void QlmMonitorUnsetWinHook(void) {
  platform::Guarded(StopHookThread);
}

extern "C" bool QlmMonitorHasDriver(void) {
  return platform::Guarded(false, QLMMonitors::HasDriver);
}
