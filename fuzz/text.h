// Text conversions of the fuzz targets, through our layer's own calls.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// An invalid sequence becomes U+FFFD, as in a program's arguments.
std::wstring WideFromUtf8(std::string_view utf8);
std::wstring WideFromAnsi(std::string_view ansi);
std::string AnsiFromWide(std::wstring_view wide);

}  // namespace fuzz
