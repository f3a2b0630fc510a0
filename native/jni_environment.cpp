/*
 * Keeps one JavaVM for the library's life, taken from the first JNIEnv handed in. JniThreadEnv
 * lets threads started outside Java borrow a JNIEnv; it attaches a thread only when it is
 * detached, and detaches only a thread it attached itself.
 */
#include "jni_environment.h"

#include <atomic>
#include <iostream>

namespace {
std::atomic<JavaVM*> g_javaVm{nullptr};
}  // namespace

void KeepJavaVm(JNIEnv* env) {
  if (g_javaVm.load()) return;
  JavaVM* vm = nullptr;
  if (env->GetJavaVM(&vm) != JNI_OK || !vm) return;
  JavaVM* none = nullptr;
  // The exchange succeeds only while nothing is kept, so concurrent first calls store a single VM.
  g_javaVm.compare_exchange_strong(none, vm);
}

JavaVM* KeptJavaVm() { return g_javaVm.load(); }

JniThreadEnv::JniThreadEnv() {
  JavaVM* vm = KeptJavaVm();
  if (!vm) return;
  void* env = nullptr;
  const jint status = vm->GetEnv(&env, JNI_VERSION_1_8);
  if (status == JNI_OK) {
    env_ = static_cast<JNIEnv*>(env);
    return;
  }
  // Any other status, or a failed attach, leaves Env() null and attached_ false.
  if (status == JNI_EDETACHED && vm->AttachCurrentThread(&env, nullptr) == JNI_OK) {
    env_ = static_cast<JNIEnv*>(env);
    attached_ = true;
    return;
  }
  std::cerr << "Failed to attach current thread to JVM:" << status << std::endl;
}

JniThreadEnv::~JniThreadEnv() {
  if (attached_) KeptJavaVm()->DetachCurrentThread();
}
