// Texts into the records' fixed 260-character fields. A text that does not
// fit with its terminator is refused, never cut: a cut path could name
// another file.
#pragma once

#include <algorithm>
#include <string_view>

#include "vendor/isp_records.h"

namespace ispfront {

template <typename Char>
bool CopyToField(Char (&field)[vendor::kIspFieldChars], std::basic_string_view<Char> text) {
  if (text.size() >= vendor::kIspFieldChars || text.find(Char{0}) != std::basic_string_view<Char>::npos) return false;
  std::fill(std::begin(field), std::end(field), Char{0});
  std::copy(text.begin(), text.end(), field);
  return true;
}

inline bool FitsField(std::size_t length) { return length < vendor::kIspFieldChars; }

}  // namespace ispfront
