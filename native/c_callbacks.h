// The C side's callbacks: what the C caller registers, and the bridges that
// the C side's hook thread installs in CApiMonitors to reach them.
#pragma once

#include <string>

#include "displaykit/qlm_monitor.h"

void SetCWindowChangeCallback(CWindowChangeCallback callback);
void SetCMonitorChangeCallback(CMonitorChangeCallback callback);
void SetCMonitorAttrChangeCallback(CMonitorAttrChangeCallback callback);

// Each calls the registered callback, when there is one, with UTF-8 copies
// of its texts that the receiver releases; without one it makes no copy.
void CWindowChangeBridge(std::wstring appName, std::wstring windowSetting);
void CMonitorNumChangeBridge(int delta);
void CMonitorAttrChangeBridge(std::string monitorIdUtf8, int width, int height, int refreshRate);

// The body of the C side's hook thread.
void CHookThreadProc();
