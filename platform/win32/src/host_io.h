// Whole reads and writes on host file descriptors, retried on interruption
// and short counts. On failure errno says why.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace winapi {

bool WriteAll(int fd, const void* data, std::size_t size);
std::optional<std::string> ReadAll(int fd);

}  // namespace winapi
