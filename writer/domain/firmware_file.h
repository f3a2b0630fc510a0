// File access shared by the firmware parsers: narrow paths in the ANSI code
// page, opened read-only through the platform's one door.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/core/result.h"

namespace writer::domain {

bool FirmwareFileExists(const std::string& path);
// The size the file system reports, or none when it cannot tell.
std::optional<std::uint64_t> FirmwareFileSize(const std::string& path);
// Up to `maxBytes` from the start; none when the file cannot be opened.
std::optional<std::vector<std::uint8_t>> ReadFirmwareFileHead(const std::string& path, std::size_t maxBytes);
// Exactly `size` bytes; 2002 (logged as `who` + " - failed to open file" or
// " - failed to read file") when that is not possible.
core::Result<std::vector<std::uint8_t>> ReadFirmwareFile(const std::string& path, std::uint64_t size,
                                                         const std::string& who);

}  // namespace writer::domain
