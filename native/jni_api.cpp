// The JNI natives of com/brevanto/monitor/QLM. Each serves JniMonitors, hands
// the last-error text to PrintLog after its operation, and lets no exception
// out.
#include <jni.h>

#include "hook_thread.h"
#include "jni_environment.h"
#include "jni_native.h"
#include "monitors.h"
#include "window_placement.h"

// The Java VM is kept before Init runs, so it stays kept even when reading config.json fails; the
// Boolean wraps Init's answer.
extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_Init(JNIEnv* env, jobject) {
  return BooleanNative(env, [&] {
    KeepJavaVm(env);
    return JniMonitors.Init();
  });
}

// GetMonitors' text becomes the String; the C header's form of this list is a JSON list, "null"
// when no monitor is attached.
extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_Monitors(JNIEnv* env, jobject) {
  return TextNative(env, [] { return JniMonitors.GetMonitors(); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetWinList(JNIEnv* env, jobject) {
  // The wide list is turned into UTF-8 and then into a String; null stands for a failed call.
  return Native(env, jstring(nullptr), [] { return JniMonitors.GetWinList(); },
                [env](const std::wstring& list) { return NewJavaString(env, WStringToUtf8(std::wstring_view(list))); });
}

extern "C" JNIEXPORT void JNICALL Java_com_brevanto_monitor_QLM_SetWinConfig(JNIEnv* env, jobject, jstring appName,
                                                                            jstring text) {
  // A null argument stores nothing, and nothing is logged.
  if (!appName || !text) return;
  platform::Guarded([&] { JniMonitors.SetWinConfig(FromJavaString(env, appName), FromJavaString(env, text)); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetWinConfig(JNIEnv* env, jobject,
                                                                               jstring appName) {
  // A null program name answers null without reading the config.
  if (!appName) return nullptr;
  return Native(
      env, jstring(nullptr), [&] { return JniMonitors.GetWinConfig(FromJavaString(env, appName)); },
      [env](const std::wstring& setting) { return NewJavaString(env, WStringToUtf8(std::wstring_view(setting))); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetScreenAndWinInfo(JNIEnv* env, jobject,
                                                                                      jstring monitorId) {
  if (!monitorId) return nullptr;
  // GetSnap's wide JSON goes through UTF-8 into the String; any exception on the way gives null.
  return platform::Guarded(jstring(nullptr), [&] {
    return NewJavaString(env, WStringToUtf8(std::wstring_view(JniMonitors.GetSnap(FromJavaString(env, monitorId)))));
  });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetWinPosAndSize(JNIEnv* env, jobject, jint x,
                                                                                   jint y, jint width, jint height,
                                                                                   jint window) {
  // The handle travels as a jint and is used as given by the free SetWinPosAndSize, not through
  // JniMonitors.
  return platform::Guarded(jobject(nullptr),
                           [&] { return NewJavaBoolean(env, SetWinPosAndSize(x, y, width, height, window)); });
}

extern "C" JNIEXPORT void JNICALL Java_com_brevanto_monitor_QLM_SetWinHook(JNIEnv*, jobject) {
  // A running hook thread, the C side's included, is stopped first; this returns without waiting
  // for the new thread's loop.
  platform::Guarded([] { StartHookThread(JniMonitors, JniHookThreadProc); });
}

// The C side's stop: one function serves both.
extern "C" JNIEXPORT void JNICALL Java_com_brevanto_monitor_QLM_UnsetWinHook(JNIEnv*, jobject) {
  // Waits until no callback runs, except when called on a hook thread.
  platform::Guarded(StopHookThread);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_HasDriver(JNIEnv* env, jobject) {
  // HasDriver is static, so no Init is needed before it.
  return BooleanNative(env, QLMMonitors::HasDriver);
}
