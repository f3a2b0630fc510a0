// The host's Java VM as DisplayKit keeps it, and the attachment of a thread
// that DisplayKit started itself.
#pragma once

#include <jni.h>

// Keeps the VM of `env` unless one is kept already; it stays until unload.
void KeepJavaVm(JNIEnv* env);
JavaVM* KeptJavaVm();

// The JNI environment of the current thread for the length of a scope,
// attaching the thread when it is not attached and detaching it again at
// the end only then. Env() is null when there is no VM or attaching failed.
class JniThreadEnv {
 public:
  JniThreadEnv();
  ~JniThreadEnv();
  JniThreadEnv(const JniThreadEnv&) = delete;
  JniThreadEnv& operator=(const JniThreadEnv&) = delete;

  JNIEnv* Env() const { return env_; }

 private:
  JNIEnv* env_ = nullptr;
  bool attached_ = false;
};
