/*
 * Tells whether anything exists at an ANSI path after HostPath converts it; a filesystem error
 * counts as not existing.
 */
#include "writer/api/path_exists.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/host_path.h"

namespace writer::api {

bool PathExists(const char* ansiPath) {
  std::error_code error;
  return std::filesystem::exists(platform::HostPath(std::string_view(ansiPath)), error);
}

}  // namespace writer::api
