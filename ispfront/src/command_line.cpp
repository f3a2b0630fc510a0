/*
 * Turns a command-line text into words and numbers. Quoted parts are held aside behind a
 * placeholder while the text is split on blanks, then put back in order; WordVector keeps the
 * words as writable C strings whose pointers the option parser may reorder.
 */
#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace ispfront {

std::vector<std::string> SplitString(std::string_view text, std::string_view delimiter) {
  std::vector<std::string> pieces;
  if (delimiter.empty()) {
    if (!text.empty()) pieces.emplace_back(text);
    return pieces;
  }
  std::size_t start = 0;
  for (std::size_t at = text.find(delimiter); at != std::string_view::npos; at = text.find(delimiter, start)) {
    // Runs of the delimiter give no empty pieces: "a  b " split on " " gives a and b.
    if (at > start) pieces.emplace_back(text.substr(start, at - start));
    start = at + delimiter.size();
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

bool SplitCommandLine(std::string_view text, std::vector<std::string>& words) {
  words.clear();
  if (std::count(text.begin(), text.end(), '"') % 2 != 0) return false;

  // Each quoted part leaves a marker of two quotes in the working copy, at
  // its own place, so blanks inside it do not split the word.
  constexpr std::string_view kMarker = "\"\"";
  std::vector<std::string> quoted;
  std::string working;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') {
      working += text[i];
      continue;
    }
    const std::size_t close = text.find('"', i + 1);
    if (close == i + 1) return false;  // an empty quoted part
    quoted.emplace_back(text.substr(i + 1, close - i - 1));
    working += kMarker;
    i = close;
  }

  std::size_t next = 0;
  for (std::string& word : SplitString(working, " ")) {
    for (std::size_t at = word.find(kMarker); at != std::string::npos && next < quoted.size();
         at = word.find(kMarker, at + quoted[next - 1].size())) {
      word.replace(at, kMarker.size(), quoted[next++]);
    }
    words.push_back(std::move(word));
  }
  return true;
}

bool ParseInteger(const std::string& text, std::int32_t& value) {
  value = -1;
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 0);
  // An empty text stops strtol at its end and passes as 0; 0x80000000 is 2147483648 in a 64-bit
  // long and is clamped to INT32_MAX.
  if (*end != '\0') return false;
  // A Windows long is 32 bits: strtol saturates there.
  value = static_cast<std::int32_t>(std::clamp<long>(parsed, INT32_MIN, INT32_MAX));
  return true;
}

WordVector::WordVector(std::vector<std::string> words) : storage_(std::move(words)) {
  pointers_.reserve(storage_.size());
  // Each pointer aims into its own string's buffer; storage_ is not changed afterwards, so the
  // pointers stay valid.
  for (auto& word : storage_) pointers_.push_back(word.data());
}

}  // namespace ispfront
