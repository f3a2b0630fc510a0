// Whole reads and writes on host file descriptors, retried on interruption
// and short counts. On failure errno says why.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace winapi {

// `done`, when given, gets the bytes written, also when it fails part way.
bool WriteAll(int fd, const void* data, std::size_t size, std::size_t* done = nullptr);
std::optional<std::string> ReadAll(int fd);

}  // namespace winapi
