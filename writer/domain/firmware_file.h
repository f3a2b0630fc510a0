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

// What a parser takes of a file, and how it words a refusal.
struct FirmwareFileLimits {
  const char* who;  // begins each log line, e.g. "BinFirmwareParser::Parse()"
  std::uint64_t smallest;
  const char* tooSmall;  // the Error line for a smaller file (2003)
  std::uint32_t largest;
  // The Error line for a larger file (2005).
  std::string (*tooLarge)(std::uint64_t size, std::uint32_t largest);
};

// The opening both parsers share: the path is logged, the file must exist
// (2001), its size must be known (2002) and within the limits, and exactly
// that many bytes must be read (2002). Each refusal logs one Error line.
core::Result<std::vector<std::uint8_t>> ReadFirmwareFile(const std::string& path, const FirmwareFileLimits& limits);

}  // namespace writer::domain
