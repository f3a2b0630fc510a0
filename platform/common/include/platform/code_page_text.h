// Text between wide characters and a narrow code page, by the system's
// conversion calls (one pass for the size, one for the text). An empty text,
// one too long for the calls' int lengths and a failed conversion all give
// empty text; characters the code page lacks take its default character.
#pragma once

#include <windows.h>

#include <climits>
#include <string>
#include <string_view>

namespace platform {

namespace code_page_detail {

// `convert` (input, input length, output, output size) answers the size
// needed when the output is null, else the units written; 0 on failure.
template <typename Output, typename Input, typename Convert>
Output Converted(Input text, Convert convert) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int needed = convert(text.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  Output out(static_cast<std::size_t>(needed), typename Output::value_type{});
  const int written = convert(text.data(), length, out.data(), needed);
  out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return out;
}

}  // namespace code_page_detail

inline std::wstring ToWide(std::string_view text, UINT codePage) {
  return code_page_detail::Converted<std::wstring>(text, [codePage](const char* in, int length, wchar_t* out, int size) {
    return MultiByteToWideChar(codePage, 0, in, length, out, size);
  });
}

inline std::string ToNarrow(std::wstring_view text, UINT codePage) {
  return code_page_detail::Converted<std::string>(text, [codePage](const wchar_t* in, int length, char* out, int size) {
    return WideCharToMultiByte(codePage, 0, in, length, out, size, nullptr, nullptr);
  });
}

}  // namespace platform
