/*
 * Connects the monitor object's events to function pointers a C caller registers. Each setter
 * stores its pointer atomically. Each bridge loads the pointer once into a local, so a pointer
 * replaced on another thread between the check and the call cannot turn into a null call; an unset
 * pointer drops the event. CHookThreadProc registers the bridges, monitor callbacks first and then
 * the window hook. Text reaches C as UTF-8 copies made by CopyToCText.
 */
#include "c_callbacks.h"

#include <atomic>

#include "c_text.h"
#include "monitors.h"
#include "text_conversion.h"

namespace {
// Set by the caller's thread at any time, read by the hook thread.
constinit std::atomic<CWindowChangeCallback> g_windowChange{nullptr};
constinit std::atomic<CMonitorChangeCallback> g_monitorChange{nullptr};
constinit std::atomic<CMonitorAttrChangeCallback> g_monitorAttrChange{nullptr};
}  // namespace

void SetCWindowChangeCallback(CWindowChangeCallback callback) { g_windowChange = callback; }
void SetCMonitorChangeCallback(CMonitorChangeCallback callback) { g_monitorChange = callback; }
void SetCMonitorAttrChangeCallback(CMonitorAttrChangeCallback callback) { g_monitorAttrChange = callback; }

// Wide names are converted to UTF-8 before copying; monitor ids already arrive as UTF-8.
void CWindowChangeBridge(std::wstring appName, std::wstring windowSetting) {
  const CWindowChangeCallback callback = g_windowChange;
  if (!callback) return;
  callback(CopyToCText(WStringToUtf8(appName.c_str())), CopyToCText(WStringToUtf8(windowSetting.c_str())));
}

void CMonitorNumChangeBridge(int delta) {
  if (const CMonitorChangeCallback callback = g_monitorChange) callback(delta);
}

void CMonitorAttrChangeBridge(std::string monitorIdUtf8, int width, int height, int refreshRate) {
  const CMonitorAttrChangeCallback callback = g_monitorAttrChange;
  if (!callback) return;
  callback(CopyToCText(monitorIdUtf8), width, height, refreshRate);
}

// Installs the two monitor bridges before SetWinHook, in the thread that runs this procedure.
void CHookThreadProc() {
  CApiMonitors.SetMonitorCallbacks(CMonitorAttrChangeBridge, CMonitorNumChangeBridge);
  CApiMonitors.SetWinHook(CWindowChangeBridge);
}
