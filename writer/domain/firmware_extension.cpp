/*
 * Matches a file's extension case-insensitively against the text from the path's last dot onward.
 */
#include "writer/domain/firmware_extension.h"

#include <algorithm>
#include <cctype>

namespace writer::domain {

bool HasExtension(const std::string& path, std::string_view extension) {
  // The last dot is searched in the whole path, so "dir.v2/firmware" yields ".v2/firmware" and
  // matches nothing.
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string found = path.substr(dot);
  std::transform(found.begin(), found.end(), found.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return found == extension;
}

}  // namespace writer::domain
