// Values across the JNI boundary: Java strings are UTF-16 and modified UTF-8,
// DisplayKit's texts wide and UTF-8.
#pragma once

#include <jni.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The UTF-16 units of a wide text, for NewString.
std::vector<jchar> ToJavaChars(std::wstring_view text);
// Standard UTF-8 as the modified UTF-8 that NewStringUTF reads: characters
// outside the Basic Multilingual Plane as two surrogates, NUL as C0 80.
std::string ToModifiedUtf8(std::string_view utf8);

// The UTF-16 units of a String argument as wide text (pairs of surrogates as
// one character where a wide character holds it); empty for null.
std::wstring FromJavaString(JNIEnv* env, jstring text);
// The value of a java.lang.Boolean argument, read with "booleanValue"; none
// for null or when the class or the method cannot be found.
std::optional<bool> FromJavaBoolean(JNIEnv* env, jobject value);
// A java.lang.String of a UTF-8 text; null when the String class cannot be
// found.
jstring NewJavaString(JNIEnv* env, std::string_view utf8);
// A java.lang.Boolean; null when the class or its constructor cannot be found.
jobject NewJavaBoolean(JNIEnv* env, bool value);

// Clears a Java exception left pending by a failed look-up or by a called
// Java method, so that the native can go on calling JNI; true when one was.
bool ClearJavaException(JNIEnv* env);
