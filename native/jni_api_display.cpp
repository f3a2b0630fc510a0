// The JNI natives of the display settings, the ICC profiles, HDR and WMI
// brightness. Each serves JniMonitors (HDR and WMI brightness need no
// object), hands the last-error text to PrintLog after its operation, and
// lets no exception out; a null String argument is answered with null (-1
// for an int).
#include <jni.h>

#include <cstdint>
#include <optional>

#include "jni_native.h"
#include "monitors.h"

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetDisplayResolutions(JNIEnv* env, jobject,
                                                                                         jstring monitorId) {
  // A null id answers null before any conversion.
  if (!monitorId) return nullptr;
  return TextNative(env, [&] { return JniMonitors.GetDisplayResolutions(FromJavaString(env, monitorId)); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_brevanto_monitor_QLM_SetDisplayResolution(JNIEnv* env, jobject,
                                                                                     jstring monitorId,
                                                                                     jstring resolution) {
  // -1 is also the value of DISP_CHANGE_FAILED, so to Java a null argument looks like a failed
  // change.
  if (!monitorId || !resolution) return -1;
  return IntNative(env, [&] {
    // The id is converted into a local first, which fixes the order of the two conversions that,
    // as arguments of one call, would be unspecified.
    const std::wstring id = FromJavaString(env, monitorId);
    return JniMonitors.SetDisplayResolution(id, FromJavaString(env, resolution));
  });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_ScreenRotation(JNIEnv* env, jobject,
                                                                                  jstring monitorId, jint rotation) {
  if (!monitorId) return nullptr;
  return BooleanNative(env, [&] {
    // A negative rotation is not rejected here: -1 becomes 4294967295, and its range is left to
    // ScreenRotation.
    return JniMonitors.ScreenRotation(FromJavaString(env, monitorId), static_cast<std::uint32_t>(rotation));
  });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetMainMonitor(JNIEnv* env, jobject,
                                                                                  jstring monitorId) {
  if (!monitorId) return nullptr;
  return BooleanNative(env, [&] { return JniMonitors.SetMainMonitor(FromJavaString(env, monitorId)); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetUseICCProfile(JNIEnv* env, jobject,
                                                                                    jstring monitorId, jint use) {
  if (!monitorId) return nullptr;
  // The value is kept as given; UseICCProfile later applies a profile only when it reads the
  // integer 1. config_ changes only after config.json was written.
  return BooleanNative(env, [&] { return JniMonitors.SetUseICCProfile(FromJavaString(env, monitorId), use); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_UseICCProfile(JNIEnv* env, jobject,
                                                                                 jstring monitorId,
                                                                                 jstring profileName) {
  if (!monitorId || !profileName) return nullptr;
  return BooleanNative(env, [&] {
    // UseICCProfile answers true without touching any profile when the config does not ask for one
    // or no device matches. It answers false when the monitor has no config entry or the file does
    // not open.
    const std::wstring id = FromJavaString(env, monitorId);
    return JniMonitors.UseICCProfile(id, FromJavaString(env, profileName));
  });
}

extern "C" JNIEXPORT jint JNICALL Java_com_brevanto_monitor_QLM_GetWmiBrightness(JNIEnv* env, jobject,
                                                                                 jstring monitorId) {
  if (!monitorId) return -1;
  // A null id answers -1, the same value as a brightness that cannot be read; the id itself is not
  // used to pick the panel.
  return IntNative(env, [&] { return QLMMonitors::GetWmiBrightness(FromJavaString(env, monitorId)); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetWmiBrightness(JNIEnv* env, jobject,
                                                                                    jstring monitorId,
                                                                                    jint brightness) {
  if (!monitorId) return nullptr;
  // Only the low 8 bits are used: 300 sets 44.
  return BooleanNative(env, [&] { return QLMMonitors::SetWmiBrightness(FromJavaString(env, monitorId), brightness); });
}

// The switch is read before anything happens: without it the native answers
// null, calls nothing and leaves PrintLog alone.
extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_EnableHDR(JNIEnv* env, jobject, jstring monitorId,
                                                                             jobject on) {
  if (!monitorId) return nullptr;
  const std::optional<bool> enable = FromJavaBoolean(env, on);
  if (!enable) return nullptr;
  // The switch was unpacked before BooleanNative, so the lambda holds a plain bool; with true, a
  // display without HDR still counts as success.
  return BooleanNative(env, [&] { return QLMMonitors::StartCloseHDR(FromJavaString(env, monitorId), *enable); });
}
