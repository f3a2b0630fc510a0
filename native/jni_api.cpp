// The JNI natives of com/brevanto/monitor/QLM. Each serves JniMonitors, hands
// the last-error text to PrintLog after its operation, and lets no exception
// out.
#include <jni.h>

#include "hook_thread.h"
#include "jni_callbacks.h"
#include "jni_environment.h"
#include "jni_values.h"
#include "monitors.h"
#include "text_conversion.h"
#include "window_placement.h"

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

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetWinList(JNIEnv* env, jobject) {
  try {
    const std::wstring list = JniMonitors.GetWinList();
    FlushLogToJava(env);
    return NewJavaString(env, WStringToUtf8(std::wstring_view(list)));
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT void JNICALL Java_com_brevanto_monitor_QLM_SetWinConfig(JNIEnv* env, jobject, jstring appName,
                                                                            jstring text) {
  if (!appName || !text) return;
  try {
    JniMonitors.SetWinConfig(FromJavaString(env, appName), FromJavaString(env, text));
  } catch (...) {
  }
}

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetWinConfig(JNIEnv* env, jobject,
                                                                               jstring appName) {
  if (!appName) return nullptr;
  try {
    const std::wstring setting = JniMonitors.GetWinConfig(FromJavaString(env, appName));
    FlushLogToJava(env);
    return NewJavaString(env, WStringToUtf8(std::wstring_view(setting)));
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetScreenAndWinInfo(JNIEnv* env, jobject,
                                                                                      jstring monitorId) {
  if (!monitorId) return nullptr;
  try {
    return NewJavaString(env, WStringToUtf8(std::wstring_view(JniMonitors.GetSnap(FromJavaString(env, monitorId)))));
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetWinPosAndSize(JNIEnv* env, jobject, jint x,
                                                                                   jint y, jint width, jint height,
                                                                                   jint window) {
  try {
    return NewJavaBoolean(env, SetWinPosAndSize(x, y, width, height, window));
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT void JNICALL Java_com_brevanto_monitor_QLM_SetWinHook(JNIEnv*, jobject) {
  try {
    StartHookThread(JniMonitors, JniHookThreadProc);
  } catch (...) {
  }
}

// The C side's stop: one function serves both.
extern "C" JNIEXPORT void JNICALL Java_com_brevanto_monitor_QLM_UnsetWinHook(JNIEnv*, jobject) {
  try {
    StopHookThread();
  } catch (...) {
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
