/*
 * Assignment, printf-style formatting and the narrow view of the wide text. GetNarrow converts
 * again on every call and returns a reference to the mutable cache, which the next call replaces.
 */
#include "qe_string.h"

#include <cstdarg>

#include "transform.h"

namespace ispfront {

CVxQeString& CVxQeString::operator=(const wchar_t* text) {
  text_ = text;
  return *this;
}

CVxQeString& CVxQeString::operator=(const std::wstring& text) {
  text_ = CStringW(text.c_str(), static_cast<int>(text.size()));
  return *this;
}

void CVxQeString::Format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  text_.FormatV(format, args);
  va_end(args);
}

const std::string& CVxQeString::GetNarrow() const {
  narrow_ = CVxTransform().WideToMultiByte(Wide());
  return narrow_;
}

}  // namespace ispfront
