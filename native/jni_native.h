// The shape every JNI native shares: its operation runs, the last-error text
// goes to PrintLog, and the result is converted for Java; when anything
// throws, the native answers its failure value instead.
#pragma once

#include <jni.h>

#include <string>

#include "jni_callbacks.h"
#include "jni_values.h"
#include "platform/export_guard.h"
#include "text_conversion.h"

template <typename Result, typename Operation, typename Convert>
Result Native(JNIEnv* env, Result failure, Operation operation, Convert convert) noexcept {
  return platform::Guarded(failure, [&] {
    const auto result = operation();
    FlushLogToJava(env);
    return convert(result);
  });
}

// A java.lang.Boolean of the operation's truth value; null on failure.
template <typename Operation>
jobject BooleanNative(JNIEnv* env, Operation operation) noexcept {
  return Native(env, jobject(nullptr), operation, [env](bool value) { return NewJavaBoolean(env, value); });
}

// The operation's int; -1 on failure.
template <typename Operation>
jint IntNative(JNIEnv* env, Operation operation) noexcept {
  return Native(env, jint(-1), operation, [](int value) { return jint(value); });
}

// A String of the operation's wide text up to its first NUL; null on failure.
template <typename Operation>
jstring TextNative(JNIEnv* env, Operation operation) noexcept {
  return Native(env, jstring(nullptr), operation,
                [env](const std::wstring& text) { return NewJavaString(env, WStringToUtf8(text.c_str())); });
}
