// The JNI natives of the VCP features and capabilities. Each hands the
// last-error text to PrintLog once its operation has run.
#include <jni.h>

#include <cstdint>

#include "jni_native.h"
#include "monitors.h"

namespace {

// A monitor's bytes as NewStringUTF would read them, up to the first NUL;
// sequences that are not UTF-8 become U+FFFD rather than reach the VM.
jstring RawJavaString(JNIEnv* env, const std::string& bytes) {
  // c_str cuts at the first NUL: bytes "A\0B" give the String "A".
  return NewJavaString(env, ValidUtf8(std::string_view(bytes.c_str())));
}

// The String's modified UTF-8 bytes, up to the first zero byte.
std::string JavaUtfBytes(JNIEnv* env, jstring text) {
  // A null from GetStringUTFChars (the VM could not make the copy) gives an empty text rather than
  // a dereference.
  const char* bytes = env->GetStringUTFChars(text, nullptr);
  if (!bytes) return {};
  // The copy must be made before the release, since the buffer may not be read afterwards.
  // Modified UTF-8 writes U+0000 as two nonzero bytes, so nothing is cut here.
  std::string copy(bytes);
  env->ReleaseStringUTFChars(text, bytes);
  return copy;
}

// The bits are reinterpreted, not checked: -1 becomes 4294967295.
std::uint32_t Code(jint code) { return static_cast<std::uint32_t>(code); }

// A String of the operation's raw text; null on failure.
template <typename Operation>
jstring RawTextNative(JNIEnv* env, Operation operation) noexcept {
  // null is the failure value; a text that was produced passes through RawJavaString.
  return Native(env, jstring(nullptr), operation, [env](const std::string& text) { return RawJavaString(env, text); });
}

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetMonitorAblitiy(JNIEnv* env, jobject,
                                                                                    jstring monitorId) {
  // The capabilities text comes from the graphics driver and serves only monitors of the brand in
  // the last monitor list.
  return RawTextNative(env, [&] { return JniMonitors.GetAbility(FromJavaString(env, monitorId)); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetMonitorWinAblitiy(JNIEnv* env, jobject,
                                                                                       jstring monitorId) {
  // This one goes through Windows' monitor-configuration API and serves any monitor.
  return RawTextNative(env, [&] { return JniMonitors.GetWinAbility(FromJavaString(env, monitorId)); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_brevanto_monitor_QLM_GetVCPValue(JNIEnv* env, jobject, jstring monitorId,
                                                                           jint vcpCode) {
  // Failure is answered as -1 per the C interface's contract; the value comes back as read.
  return IntNative(env, [&] { return JniMonitors.GetVcpValue(FromJavaString(env, monitorId), Code(vcpCode)); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_brevanto_monitor_QLM_GetVCPWinValue(JNIEnv* env, jobject,
                                                                              jstring monitorId, jint vcpCode) {
  // The same feature read through Windows rather than the driver, so monitors outside the brand
  // can answer.
  return IntNative(env, [&] { return JniMonitors.GetVCPWindowsValue(FromJavaString(env, monitorId), Code(vcpCode)); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetVCPStringValue(JNIEnv* env, jobject,
                                                                                    jstring monitorId, jint vcpCode) {
  return RawTextNative(env,
                       [&] { return JniMonitors.GetVcpStringValue(FromJavaString(env, monitorId), Code(vcpCode)); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetVCPValue(JNIEnv* env, jobject, jstring monitorId,
                                                                              jint vcpCode, jint value) {
  // The value stays a signed jint here, while the Windows setter below receives its bits as
  // unsigned.
  return BooleanNative(env,
                       [&] { return JniMonitors.SetVcpValue(FromJavaString(env, monitorId), Code(vcpCode), value); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetVCPWinValue(JNIEnv* env, jobject,
                                                                                 jstring monitorId, jint vcpCode,
                                                                                 jint value) {
  return BooleanNative(env, [&] {
    // -1 reaches SetVCPWindowsValue as 4294967295.
    return JniMonitors.SetVCPWindowsValue(FromJavaString(env, monitorId), Code(vcpCode),
                                          static_cast<std::uint32_t>(value));
  });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetVCPStringValue(JNIEnv* env, jobject,
                                                                                    jstring monitorId, jint vcpCode,
                                                                                    jstring value) {
  // Without a text there is nothing to write.
  if (!value) return NewJavaBoolean(env, false);
  return BooleanNative(env, [&] {
    // The bytes go over unchanged in modified UTF-8; unlike the C interface, they are not turned
    // into the ANSI code page here.
    return JniMonitors.SetVcpStringValue(FromJavaString(env, monitorId), Code(vcpCode), JavaUtfBytes(env, value));
  });
}
