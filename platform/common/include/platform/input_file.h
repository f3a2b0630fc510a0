// Opening a file the suite reads through the C++ runtime: only a regular
// file is opened, since a FIFO or a device node would block the open or the
// read, or never end it.
#pragma once

#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {

// Not open when the host path names no regular file.
inline std::ifstream OpenInputFile(const std::filesystem::path& host, std::ios::openmode mode = std::ios::in) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(host, ignored)) return {};
  return std::ifstream(host, mode);
}

}  // namespace platform
