#include "jni_callbacks.h"

#include <iostream>
#include <vector>

#include "jni_environment.h"
#include "jni_values.h"
#include "monitors.h"
#include "text_conversion.h"

namespace {

constexpr char kJavaClass[] = "com/brevanto/monitor/QLM";

// The class and one of its static methods, or nothing when either is not
// reachable (from a thread DisplayKit attached, the class loader may not
// know the class): then the call is dropped.
struct StaticMethod {
  jclass javaClass = nullptr;
  jmethodID method = nullptr;
};

StaticMethod FindStaticMethod(JNIEnv* env, const char* name, const char* signature) {
  jclass javaClass = env->FindClass(kJavaClass);
  if (!javaClass) {
    ClearJavaException(env);
    return {};
  }
  jmethodID method = env->GetStaticMethodID(javaClass, name, signature);
  if (!method) {
    ClearJavaException(env);
    env->DeleteLocalRef(javaClass);
    return {};
  }
  return {javaClass, method};
}

// Calls the method with the arguments and drops the local references of the
// Strings among them. A Java exception it raises is cleared: no JNI call may
// follow while one is pending, and it is no concern of the native's caller.
template <typename... Args>
void CallAndRelease(JNIEnv* env, const StaticMethod& target, const std::vector<jobject>& strings, Args... args) {
  env->CallStaticVoidMethod(target.javaClass, target.method, args...);
  ClearJavaException(env);
  for (jobject s : strings) env->DeleteLocalRef(s);
  env->DeleteLocalRef(target.javaClass);
}

jstring NewUtf8String(JNIEnv* env, std::string_view utf8) {
  return env->NewStringUTF(ToModifiedUtf8(utf8).c_str());
}

// Runs `call` with the environment of an attached thread; the thread is
// detached again when this attached it.
template <typename Call>
void WithAttachedThread(Call call) noexcept {
  try {
    JniThreadEnv scope;
    if (!scope.Env()) {
      std::cerr << "Failed to get JNIEnv" << std::endl;
      return;
    }
    call(scope.Env());
  } catch (...) {
  }
}

}  // namespace

void FlushLogToJava(JNIEnv* env) {
  const std::wstring text = JniMonitors.LastError();
  if (text.empty()) return;
  const StaticMethod printLog = FindStaticMethod(env, "PrintLog", "(Ljava/lang/String;)V");
  if (!printLog.method) return;
  const std::vector<jchar> units = ToJavaChars(text);
  jstring message = env->NewString(units.data(), static_cast<jsize>(units.size()));
  CallAndRelease(env, printLog, {message}, message);
}

void JavaWindowChangeBridge(std::wstring appName, std::wstring configuredText) {
  WithAttachedThread([&](JNIEnv* env) {
    const StaticMethod target = FindStaticMethod(env, "OnWindowChange", "(Ljava/lang/String;Ljava/lang/String;)V");
    if (!target.method) return;
    jstring app = NewUtf8String(env, WStringToUtf8(appName));
    jstring configured = NewUtf8String(env, WStringToUtf8(configuredText));
    CallAndRelease(env, target, {app, configured}, app, configured);
  });
}

void JavaMonitorNumChangeBridge(int delta) {
  WithAttachedThread([&](JNIEnv* env) {
    const StaticMethod target = FindStaticMethod(env, "OnMonitorNumChange", "(I)V");
    if (!target.method) return;
    CallAndRelease(env, target, {}, static_cast<jint>(delta));
  });
}

void JavaMonitorAttrChangeBridge(std::string monitorIdUtf8, int width, int height, int refreshRate) {
  WithAttachedThread([&](JNIEnv* env) {
    const StaticMethod target = FindStaticMethod(env, "OnMonitorChange", "(Ljava/lang/String;III)V");
    if (!target.method) return;
    jstring id = NewUtf8String(env, monitorIdUtf8);
    CallAndRelease(env, target, {id}, id, static_cast<jint>(width), static_cast<jint>(height),
                   static_cast<jint>(refreshRate));
  });
}

void JniHookThreadProc() {
  JniMonitors.SetMonitorCallbacks(JavaMonitorAttrChangeBridge, JavaMonitorNumChangeBridge);
  JniMonitors.SetWinHook(JavaWindowChangeBridge);
}
