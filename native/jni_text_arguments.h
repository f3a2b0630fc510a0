// Java String arguments of the natives as DisplayKit's wide texts.
#pragma once

#include <jni.h>

#include <optional>
#include <string>

// The String's UTF-16 units as a wide text (a surrogate pair as one
// character where wide characters are 32 bits); none for a null String.
std::optional<std::wstring> JavaStringToWide(JNIEnv* env, jstring text);
