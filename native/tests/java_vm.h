// A Java VM created in the test process (one per process), with the host's
// class com/brevanto/monitor/QLM on its class path or without it, and what
// that class's static methods recorded.
#pragma once

#include <jni.h>

#include <string>

namespace test {

inline JNIEnv* CreateJavaVm(bool withHostClass) {
  std::string classPath = std::string("-Djava.class.path=") + (withHostClass ? TEST_JAVA_CLASSES : "");
  JavaVMOption options[] = {{classPath.data(), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
  JavaVMInitArgs args{JNI_VERSION_1_8, 2, options, JNI_FALSE};
  JavaVM* vm = nullptr;
  void* env = nullptr;
  if (JNI_CreateJavaVM(&vm, &env, &args) != JNI_OK) return nullptr;
  return static_cast<JNIEnv*>(env);
}

inline std::string Utf8(JNIEnv* env, jstring text) {
  const char* utf = env->GetStringUTFChars(text, nullptr);
  std::string copy = utf;
  env->ReleaseStringUTFChars(text, utf);
  return copy;
}

// The calls the host's class received since the last look, one a line.
inline std::string TakeCalls(JNIEnv* env, jclass host) {
  jmethodID take = env->GetStaticMethodID(host, "takeCalls", "()Ljava/lang/String;");
  return Utf8(env, static_cast<jstring>(env->CallStaticObjectMethod(host, take)));
}

inline bool BooleanValue(JNIEnv* env, jobject boxed) {
  jmethodID value = env->GetMethodID(env->FindClass("java/lang/Boolean"), "booleanValue", "()Z");
  return env->CallBooleanMethod(boxed, value);
}

}  // namespace test
