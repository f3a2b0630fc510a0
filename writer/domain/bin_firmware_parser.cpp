/*
 * Turns a whole file, or a span of bytes, into a BIN FirmwareData: the bytes unchanged, their
 * count and a 32-bit byte sum. Parse lets ReadFirmwareFile check that the file exists and is
 * 1..maxFileSize_ bytes long, then moves the buffer into BinFirmware. ParseFromMemory copies the
 * span and skips those limits, so for it only BinFirmware's empty check applies.
 */
#include <numeric>

#include "writer/core/logger.h"
#include "writer/domain/firmware_extension.h"
#include "writer/domain/firmware_file.h"
#include "writer/domain/firmware_parser.h"

namespace writer::domain {

using core::ErrorCode;
using core::Fail;

namespace {

// Takes the bytes by value so a file read is moved in, never held twice.
core::Result<FirmwareData> BinFirmware(std::vector<std::uint8_t> bytes) {
  // Memory input reaches this point without any size check, so empty input is refused here too.
  if (bytes.empty()) return Fail(ErrorCode::InvalidFileFormat);
  FirmwareData firmware;
  // The sum wraps modulo 2^32; for example, bytes 0xFF and 0x01 give 0x100.
  firmware.checksum = std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0});
  firmware.format = FirmwareFormat::Bin;
  // The size is taken here, before the move below leaves `bytes` empty.
  firmware.size = static_cast<std::uint32_t>(bytes.size());
  firmware.data = std::move(bytes);
  return firmware;
}

}  // namespace

core::Result<FirmwareData> BinFirmwareParser::Parse(const std::string& path) {
  auto bytes = ReadFirmwareFile(path, {.who = "BinFirmwareParser::Parse()",
                                       .smallest = 1,
                                       .tooSmall = "file is empty",
                                       .largest = maxFileSize_,
                                       .tooLarge = [](std::uint64_t size, std::uint32_t largest) {
                                         // Runs only for a file above maxFileSize_, e.g. "file too
                                         // large: 20000000 > 16777216" under the default limit.
                                         return "file too large: " + std::to_string(size) + " > " +
                                                std::to_string(largest);
                                       }});
  // ReadFirmwareFile has already logged the refusal, so only its code is passed on.
  if (!bytes) return Fail(bytes.error());
  core::Log().Info("BinFirmwareParser::Parse() - file read successfully");
  return BinFirmware(std::move(*bytes));
}

core::Result<FirmwareData> BinFirmwareParser::ParseFromMemory(std::span<const std::uint8_t> bytes) {
  // maxFileSize_ plays no part for memory input.
  return BinFirmware({bytes.begin(), bytes.end()});
}

// The extension is compared case-insensitively, so "FW.BIN" matches; the content is not looked at.
bool BinFirmwareParser::CanParse(const std::string& path) const { return HasExtension(path, ".bin"); }

}  // namespace writer::domain
