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

// The String's modified UTF-8 bytes; empty for null.
std::string JavaUtfBytes(JNIEnv* env, jstring text) {
  const char* bytes = env->GetStringUTFChars(text, nullptr);
  if (!bytes) return {};
  std::string copy(bytes);
  env->ReleaseStringUTFChars(text, bytes);
  return copy;
}

std::uint32_t Code(jint code) { return static_cast<std::uint32_t>(code); }

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetMonitorAblitiy(JNIEnv* env, jobject,
                                                                                    jstring monitorId) {
  try {
    const std::string capabilities = JniMonitors.GetAbility(FromJavaString(env, monitorId));
    FlushLogToJava(env);
    return RawJavaString(env, capabilities);
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetMonitorWinAblitiy(JNIEnv* env, jobject,
                                                                                       jstring monitorId) {
  try {
    const std::string capabilities = JniMonitors.GetWinAbility(FromJavaString(env, monitorId));
    FlushLogToJava(env);
    return RawJavaString(env, capabilities);
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT jint JNICALL Java_com_brevanto_monitor_QLM_GetVCPValue(JNIEnv* env, jobject, jstring monitorId,
                                                                           jint vcpCode) {
  try {
    const int value = JniMonitors.GetVcpValue(FromJavaString(env, monitorId), Code(vcpCode));
    FlushLogToJava(env);
    return value;
  } catch (...) {
    return -1;
  }
}

extern "C" JNIEXPORT jint JNICALL Java_com_brevanto_monitor_QLM_GetVCPWinValue(JNIEnv* env, jobject,
                                                                              jstring monitorId, jint vcpCode) {
  try {
    const int value = JniMonitors.GetVCPWindowsValue(FromJavaString(env, monitorId), Code(vcpCode));
    FlushLogToJava(env);
    return value;
  } catch (...) {
    return -1;
  }
}

extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetVCPStringValue(JNIEnv* env, jobject,
                                                                                    jstring monitorId, jint vcpCode) {
  try {
    const std::string text = JniMonitors.GetVcpStringValue(FromJavaString(env, monitorId), Code(vcpCode));
    FlushLogToJava(env);
    return RawJavaString(env, text);
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetVCPValue(JNIEnv* env, jobject, jstring monitorId,
                                                                              jint vcpCode, jint value) {
  try {
    const bool written = JniMonitors.SetVcpValue(FromJavaString(env, monitorId), Code(vcpCode), value);
    FlushLogToJava(env);
    return NewJavaBoolean(env, written);
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetVCPWinValue(JNIEnv* env, jobject,
                                                                                 jstring monitorId, jint vcpCode,
                                                                                 jint value) {
  try {
    const bool written = JniMonitors.SetVCPWindowsValue(FromJavaString(env, monitorId), Code(vcpCode),
                                                        static_cast<std::uint32_t>(value));
    FlushLogToJava(env);
    return NewJavaBoolean(env, written);
  } catch (...) {
    return nullptr;
  }
}

extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetVCPStringValue(JNIEnv* env, jobject,
                                                                                    jstring monitorId, jint vcpCode,
                                                                                    jstring value) {
  // Without a text there is nothing to write.
  if (!value) return NewJavaBoolean(env, false);
  try {
    const bool written =
        JniMonitors.SetVcpStringValue(FromJavaString(env, monitorId), Code(vcpCode), JavaUtfBytes(env, value));
    FlushLogToJava(env);
    return NewJavaBoolean(env, written);
  } catch (...) {
    return nullptr;
  }
}
