/*
 * Moves text and booleans between DisplayKit and Java. Wide text goes out as UTF-16 units and
 * comes in from them. Standard UTF-8 is rewritten into the modified UTF-8 that NewStringUTF reads.
 * java.lang.Boolean objects are made and read through JNI lookups. Each helper whose lookup fails
 * clears the pending exception and deletes its local class reference, so the caller can keep
 * calling JNI.
 */
#include "jni_values.h"

#include <cstdint>

namespace {

// Encodes one UTF-16 unit (a surrogate included) as modified UTF-8.
void AppendUnit(std::string& out, unsigned unit) {
  // NUL is kept out of the one-byte form so it becomes C0 80, which leaves no zero byte to cut the
  // C string short.
  if (unit != 0 && unit < 0x80) {
    out += static_cast<char>(unit);
  } else if (unit < 0x800) {
    out += static_cast<char>(0xC0 | (unit >> 6));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  }
}

}  // namespace

std::vector<jchar> ToJavaChars(std::wstring_view text) {
  std::vector<jchar> units;
  units.reserve(text.size());
  for (wchar_t c : text) {
    const auto code = static_cast<std::uint32_t>(c);
    // Example: U+1F600 splits into 0xD83D and 0xDE00. With a 16-bit wchar_t, each value is already
    // a unit.
    if (sizeof(wchar_t) > 2 && code >= 0x10000 && code <= 0x10FFFF) {
      units.push_back(static_cast<jchar>(0xD800 + ((code - 0x10000) >> 10)));
      units.push_back(static_cast<jchar>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      // A 32-bit value past 0x10FFFF has no UTF-16 form and becomes U+FFFD.
      units.push_back(static_cast<jchar>(code <= 0xFFFF ? code : 0xFFFD));
    }
  }
  return units;
}

std::string ToModifiedUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead == 0) {
      AppendUnit(out, 0);
    } else if ((lead & 0xF8) == 0xF0 && i + 3 < utf8.size()) {
      const std::uint32_t code = ((lead & 0x07u) << 18) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 12) |
                                 ((static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu) << 6) |
                                 (static_cast<unsigned char>(utf8[i + 3]) & 0x3Fu);
      AppendUnit(out, 0xD800 + ((code - 0x10000) >> 10));
      AppendUnit(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
      i += 3;
    } else {
      out += static_cast<char>(lead);
    }
  }
  return out;
}

jstring NewJavaString(JNIEnv* env, std::string_view utf8) {
  // The lookup only checks that the String class is reachable. A missing class returns null with
  // its exception cleared, and NewStringUTF is not called.
  jclass stringClass = env->FindClass("java/lang/String");
  if (!stringClass) {
    ClearJavaException(env);
    return nullptr;
  }
  env->DeleteLocalRef(stringClass);
  return env->NewStringUTF(ToModifiedUtf8(utf8).c_str());
}

jobject NewJavaBoolean(JNIEnv* env, bool value) {
  jclass booleanClass = env->FindClass("java/lang/Boolean");
  if (!booleanClass) {
    ClearJavaException(env);
    return nullptr;
  }
  jobject result = nullptr;
  // A failed constructor lookup leaves result null and clears its exception.
  if (jmethodID constructor = env->GetMethodID(booleanClass, "<init>", "(Z)V")) {
    result = env->NewObject(booleanClass, constructor, static_cast<jboolean>(value ? JNI_TRUE : JNI_FALSE));
  } else {
    ClearJavaException(env);
  }
  env->DeleteLocalRef(booleanClass);
  return result;
}

std::optional<bool> FromJavaBoolean(JNIEnv* env, jobject value) {
  if (!value) return std::nullopt;
  jclass booleanClass = env->FindClass("java/lang/Boolean");
  if (!booleanClass) {
    ClearJavaException(env);
    return std::nullopt;
  }
  // Stays empty when booleanValue cannot be found.
  std::optional<bool> result;
  if (jmethodID booleanValue = env->GetMethodID(booleanClass, "booleanValue", "()Z"))
    result = env->CallBooleanMethod(value, booleanValue) == 1;
  ClearJavaException(env);  // a failed look-up's, or one the call raised
  env->DeleteLocalRef(booleanClass);
  return result;
}

bool ClearJavaException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// Does the same conversion as JavaStringToWide, but null or an unpinnable String yields an empty
// string, indistinguishable from an empty argument.
std::wstring FromJavaString(JNIEnv* env, jstring text) {
  if (!text) return {};
  const jsize length = env->GetStringLength(text);
  const jchar* units = env->GetStringChars(text, nullptr);
  if (!units) return {};
  std::wstring wide;
  wide.reserve(static_cast<std::size_t>(length));
  for (jsize i = 0; i < length; ++i) {
    const std::uint32_t unit = units[i];
    const bool pair = sizeof(wchar_t) > 2 && unit >= 0xD800 && unit < 0xDC00 && i + 1 < length &&
                      units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000;
    if (pair) {
      wide += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
      ++i;
    } else {
      wide += static_cast<wchar_t>(unit);
    }
  }
  env->ReleaseStringChars(text, units);
  return wide;
}
