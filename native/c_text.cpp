#include "c_text.h"

#include <cstdlib>
#include <cstring>

char* CopyToCText(std::string_view text) noexcept {
  char* buffer = static_cast<char*>(std::calloc(text.size() + 1, 1));
  if (buffer) {
    if (!text.empty()) std::memcpy(buffer, text.data(), text.size());  // an empty view may have no data
  } else if (!text.empty()) {
    buffer = static_cast<char*>(std::calloc(1, 1));  // at least the empty text
  }
  return buffer;
}
