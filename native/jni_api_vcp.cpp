// The JNI natives of the VCP features and capabilities. Each hands the
// last-error text to PrintLog once its operation has run.
#include <jni.h>

#include "jni_callbacks.h"
#include "jni_values.h"
#include "monitors.h"
#include "text_conversion.h"

namespace {

// A monitor's bytes as NewStringUTF would read them, up to the first NUL;
// sequences that are not UTF-8 become U+FFFD rather than reach the VM.
jstring RawJavaString(JNIEnv* env, const std::string& bytes) {
  return NewJavaString(env, ValidUtf8(std::string_view(bytes.c_str())));
}

// The String's modified UTF-8 bytes, up to the first zero byte.
std::string JavaUtfBytes(JNIEnv* env, jstring text) {
  const char* bytes = env->GetStringUTFChars(text, nullptr);
  if (!bytes) return {};
  std::string copy(bytes);
  env->ReleaseStringUTFChars(text, bytes);
  return copy;
}

std::uint32_t Code(jint code) { return static_cast<std::uint32_t>(code); }

// Runs the operation, hands the last-error text to PrintLog, and converts
// the result; no exception leaves.
template <typename Result, typename Operation, typename Convert>
Result Native(JNIEnv* env, Result failure, Operation operation, Convert convert) noexcept {
  try {
    const auto result = operation();
    FlushLogToJava(env);
    return convert(result);
  } catch (...) {
    return failure;
  }
}

jint AsInt(int value) { return value; }

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetMonitorAblitiy(JNIEnv* env, jobject,
                                                                                    jstring monitorId) {
  return Native(
      env, jstring(nullptr), [&] { return JniMonitors.GetAbility(FromJavaString(env, monitorId)); },
      [&](const std::string& text) { return RawJavaString(env, text); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetMonitorWinAblitiy(JNIEnv* env, jobject,
                                                                                       jstring monitorId) {
  return Native(
      env, jstring(nullptr), [&] { return JniMonitors.GetWinAbility(FromJavaString(env, monitorId)); },
      [&](const std::string& text) { return RawJavaString(env, text); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_brevanto_monitor_QLM_GetVCPValue(JNIEnv* env, jobject, jstring monitorId,
                                                                           jint vcpCode) {
  return Native(
      env, jint(-1), [&] { return JniMonitors.GetVcpValue(FromJavaString(env, monitorId), Code(vcpCode)); }, AsInt);
}

extern "C" JNIEXPORT jint JNICALL Java_com_brevanto_monitor_QLM_GetVCPWinValue(JNIEnv* env, jobject,
                                                                              jstring monitorId, jint vcpCode) {
  return Native(
      env, jint(-1), [&] { return JniMonitors.GetVCPWindowsValue(FromJavaString(env, monitorId), Code(vcpCode)); },
      AsInt);
}

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetVCPStringValue(JNIEnv* env, jobject,
                                                                                    jstring monitorId, jint vcpCode) {
  return Native(
      env, jstring(nullptr),
      [&] { return JniMonitors.GetVcpStringValue(FromJavaString(env, monitorId), Code(vcpCode)); },
      [&](const std::string& text) { return RawJavaString(env, text); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetVCPValue(JNIEnv* env, jobject, jstring monitorId,
                                                                              jint vcpCode, jint value) {
  return Native(
      env, jobject(nullptr),
      [&] { return JniMonitors.SetVcpValue(FromJavaString(env, monitorId), Code(vcpCode), value); },
      [&](bool written) { return NewJavaBoolean(env, written); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetVCPWinValue(JNIEnv* env, jobject,
                                                                                 jstring monitorId, jint vcpCode,
                                                                                 jint value) {
  return Native(
      env, jobject(nullptr),
      [&] {
        return JniMonitors.SetVCPWindowsValue(FromJavaString(env, monitorId), Code(vcpCode),
                                              static_cast<std::uint32_t>(value));
      },
      [&](bool written) { return NewJavaBoolean(env, written); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetVCPStringValue(JNIEnv* env, jobject,
                                                                                    jstring monitorId, jint vcpCode,
                                                                                    jstring value) {
  // Without a text there is nothing to write.
  if (!value) return NewJavaBoolean(env, false);
  return Native(
      env, jobject(nullptr),
      [&] {
        return JniMonitors.SetVcpStringValue(FromJavaString(env, monitorId), Code(vcpCode), JavaUtfBytes(env, value));
      },
      [&](bool written) { return NewJavaBoolean(env, written); });
}
