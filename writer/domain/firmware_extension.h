#pragma once

#include <string>
#include <string_view>

namespace writer::domain {

// The text from the last "." of the whole path to its end, lower-cased,
// equals `extension` (given in lower case).
bool HasExtension(const std::string& path, std::string_view extension);

}  // namespace writer::domain
