// The JNI natives of com/brevanto/monitor/QLM. Each serves JniMonitors, hands
// the last-error text to PrintLog after its operation, and lets no exception
// out.
#include <jni.h>

#include "jni_callbacks.h"
#include "jni_environment.h"
#include "jni_values.h"
#include "monitors.h"
#include "text_conversion.h"

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_Init(JNIEnv* env, jobject) {
  try {
    KeepJavaVm(env);
    const bool opened = JniMonitors.Init();
    FlushLogToJava(env);
    return NewJavaBoolean(env, opened);
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_Monitors(JNIEnv* env, jobject) {
  try {
    const std::wstring list = JniMonitors.GetMonitors();
    FlushLogToJava(env);
    return NewJavaString(env, WStringToUtf8(list.c_str()));
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_HasDriver(JNIEnv* env, jobject) {
  try {
    const bool reachable = QLMMonitors::HasDriver();
    FlushLogToJava(env);
    return NewJavaBoolean(env, reachable);
  } catch (...) {
    return nullptr;
  }
}
