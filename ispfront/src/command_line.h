// Turning the command line into words, and the integer form every numeric
// option uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ispfront {

inline constexpr std::size_t kMaxWords = 40;

// The pieces between occurrences of `delimiter`; empty pieces are dropped.
std::vector<std::string> SplitString(std::string_view text, std::string_view delimiter);

// Words separated by blanks; a pair of double quotes makes its content part
// of one word, without the quotes. Fails on an odd number of quotes or an
// empty quoted part.
bool SplitCommandLine(std::string_view text, std::vector<std::string>& words);

// The whole text as a C integer (decimal, 0x hexadecimal, 0 octal, with
// leading white space and a sign), saturated to 32 bits. The value is -1 when
// anything is left after the number; the empty text is 0.
bool ParseInteger(const std::string& text, std::int32_t& value);

// The words as the parser takes them: each its own buffer, reordered in place.
class WordVector {
 public:
  explicit WordVector(std::vector<std::string> words);
  int Count() const { return static_cast<int>(pointers_.size()); }
  char** Words() { return pointers_.data(); }

 private:
  std::vector<std::string> storage_;
  std::vector<char*> pointers_;
};

}  // namespace ispfront
