/*
 * Converts a Java String argument's UTF-16 units to a wide string. Where wchar_t is wider than 16
 * bits, a valid surrogate pair becomes one code point. An unpaired surrogate passes through
 * unchanged.
 */
#include "jni_text_arguments.h"

std::optional<std::wstring> JavaStringToWide(JNIEnv* env, jstring text) {
  if (!text) return std::nullopt;
  const jsize length = env->GetStringLength(text);
  const jchar* units = env->GetStringChars(text, nullptr);
  if (!units) return std::nullopt;
  std::wstring wide;
  wide.reserve(static_cast<std::size_t>(length));
  for (jsize i = 0; i < length; ++i) {
    const unsigned unit = units[i];
    const bool pair = sizeof(wchar_t) > 2 && unit >= 0xD800 && unit < 0xDC00 && i + 1 < length &&
                      units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000;
    if (pair) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      wide += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
      ++i;
    } else {
      wide += static_cast<wchar_t>(unit);
    }
  }
  env->ReleaseStringChars(text, units);
  return wide;
}
