// Calls from DisplayKit into the static methods of the Java class
// com/brevanto/monitor/QLM.
#pragma once

#include <jni.h>

#include <string>

// Hands the last-error text of JniMonitors to PrintLog when there is one;
// the text stays.
void FlushLogToJava(JNIEnv* env);

// The callbacks the Java side's hook thread installs: each attaches the
// calling thread for the call and reports to OnWindowChange,
// OnMonitorNumChange and OnMonitorChange.
void JavaWindowChangeBridge(std::wstring appName, std::wstring configuredText);
void JavaMonitorNumChangeBridge(int delta);
void JavaMonitorAttrChangeBridge(std::string monitorIdUtf8, int width, int height, int refreshRate);

// The body of the Java side's hook thread.
void JniHookThreadProc();
