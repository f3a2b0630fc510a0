// The JNI natives of the display settings, the ICC profiles, HDR and WMI
// brightness. Each serves JniMonitors (HDR and WMI brightness need no
// object), hands the last-error text to PrintLog after its operation, and
// lets no exception out; a null String argument is answered with null (-1
// for an int).
#include <jni.h>

#include "jni_callbacks.h"
#include "jni_values.h"
#include "monitors.h"
#include "text_conversion.h"

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetDisplayResolutions(JNIEnv* env, jobject,
                                                                                         jstring monitorId) {
  try {
    if (!monitorId) return nullptr;
    const std::wstring id = FromJavaString(env, monitorId);
    const std::wstring resolutions = JniMonitors.GetDisplayResolutions(id);
    FlushLogToJava(env);
    return NewJavaString(env, WStringToUtf8(resolutions.c_str()));
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT jint JNICALL Java_com_brevanto_monitor_QLM_SetDisplayResolution(JNIEnv* env, jobject,
                                                                                     jstring monitorId,
                                                                                     jstring resolution) {
  try {
    if (!monitorId || !resolution) return -1;
    const std::wstring id = FromJavaString(env, monitorId);
    const std::wstring text = FromJavaString(env, resolution);
    const int result = JniMonitors.SetDisplayResolution(id, text);
    FlushLogToJava(env);
    return result;
  } catch (...) {
    return -1;
  }
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_ScreenRotation(JNIEnv* env, jobject,
                                                                                  jstring monitorId, jint rotation) {
  try {
    if (!monitorId) return nullptr;
    const std::wstring id = FromJavaString(env, monitorId);
    const bool turned = JniMonitors.ScreenRotation(id, static_cast<std::uint32_t>(rotation));
    FlushLogToJava(env);
    return NewJavaBoolean(env, turned);
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetMainMonitor(JNIEnv* env, jobject,
                                                                                  jstring monitorId) {
  try {
    if (!monitorId) return nullptr;
    const std::wstring id = FromJavaString(env, monitorId);
    const bool made = JniMonitors.SetMainMonitor(id);
    FlushLogToJava(env);
    return NewJavaBoolean(env, made);
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetUseICCProfile(JNIEnv* env, jobject,
                                                                                    jstring monitorId, jint use) {
  try {
    if (!monitorId) return nullptr;
    const std::wstring id = FromJavaString(env, monitorId);
    const bool stored = JniMonitors.SetUseICCProfile(id, use);
    FlushLogToJava(env);
    return NewJavaBoolean(env, stored);
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_UseICCProfile(JNIEnv* env, jobject,
                                                                                 jstring monitorId,
                                                                                 jstring profileName) {
  try {
    if (!monitorId || !profileName) return nullptr;
    const std::wstring id = FromJavaString(env, monitorId);
    const std::wstring profile = FromJavaString(env, profileName);
    const bool applied = JniMonitors.UseICCProfile(id, profile);
    FlushLogToJava(env);
    return NewJavaBoolean(env, applied);
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT jint JNICALL Java_com_brevanto_monitor_QLM_GetWmiBrightness(JNIEnv* env, jobject,
                                                                                 jstring monitorId) {
  try {
    if (!monitorId) return -1;
    const std::wstring id = FromJavaString(env, monitorId);
    const int brightness = QLMMonitors::GetWmiBrightness(id);
    FlushLogToJava(env);
    return brightness;
  } catch (...) {
    return -1;
  }
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetWmiBrightness(JNIEnv* env, jobject,
                                                                                    jstring monitorId,
                                                                                    jint brightness) {
  try {
    if (!monitorId) return nullptr;
    const std::wstring id = FromJavaString(env, monitorId);
    const bool set = QLMMonitors::SetWmiBrightness(id, brightness);
    FlushLogToJava(env);
    return NewJavaBoolean(env, set);
  } catch (...) {
    return nullptr;
  }
}

// The switch is read before anything happens: without it the native answers
// null, calls nothing and leaves PrintLog alone.
extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_EnableHDR(JNIEnv* env, jobject, jstring monitorId,
                                                                             jobject on) {
  try {
    if (!monitorId) return nullptr;
    const std::optional<bool> enable = FromJavaBoolean(env, on);
    if (!enable) return nullptr;
    const std::wstring id = FromJavaString(env, monitorId);
    const bool switched = QLMMonitors::StartCloseHDR(id, *enable);
    FlushLogToJava(env);
    return NewJavaBoolean(env, switched);
  } catch (...) {
    return nullptr;
  }
}
