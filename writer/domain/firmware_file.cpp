/*
 * Gives the firmware parsers their file access: each path goes through platform::HostPath, and
 * each file is opened in binary mode with platform::OpenInputFile. ReadFirmwareFile checks in a
 * fixed order (exists, size known, within limits, fully read), so a refusal comes before any
 * buffer of the file's size is allocated. ReadFirmwareFileHead reads only a prefix, for format
 * detection. File-system failures come back as false or none through the std::error_code
 * overloads, not as exceptions.
 */
#include "writer/domain/firmware_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/host_path.h"
#include "platform/input_file.h"
#include "writer/core/logger.h"

namespace writer::domain {

bool FirmwareFileExists(const std::string& path) {
  std::error_code error;
  // The error_code overload returns false on failure instead of throwing, so a path that cannot be
  // checked counts as missing.
  return std::filesystem::exists(platform::HostPath(path), error);
}

std::optional<std::uint64_t> FirmwareFileSize(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(platform::HostPath(path), error);
  if (error) return std::nullopt;
  return size;
}

std::optional<std::vector<std::uint8_t>> ReadFirmwareFileHead(const std::string& path, std::size_t maxBytes) {
  std::ifstream in = platform::OpenInputFile(platform::HostPath(path), std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  // gcount trims the vector to what was read: a 10-byte file with maxBytes 64 gives 10 bytes, and
  // an empty file gives an empty vector.
  std::vector<std::uint8_t> head(maxBytes);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(maxBytes));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

core::Result<std::vector<std::uint8_t>> ReadFirmwareFile(const std::string& path, const FirmwareFileLimits& limits) {
  auto& log = core::Log();
  const std::string who = std::string(limits.who) + " - ";
  log.Info(who + "parsing: " + path);
  if (!FirmwareFileExists(path)) {
    log.Error(who + "file not found: " + path);
    return core::Fail(core::ErrorCode::FileNotFound);
  }
  const auto size = FirmwareFileSize(path);
  if (!size) {
    log.Error(who + "failed to open file");
    return core::Fail(core::ErrorCode::FileReadError);
  }
  log.Debug(who + "file size: " + std::to_string(*size) + " bytes");
  // Both bounds are inclusive: a file of exactly `smallest` or `largest` bytes passes.
  if (*size < limits.smallest) {
    log.Error(who + limits.tooSmall);
    return core::Fail(core::ErrorCode::InvalidFileFormat);
  }
  if (*size > limits.largest) {
    log.Error(who + limits.tooLarge(*size, limits.largest));
    return core::Fail(core::ErrorCode::FileTooLarge);
  }

  // The file is opened only after the limits pass, so an oversized file is never read.
  std::ifstream in = platform::OpenInputFile(platform::HostPath(path), std::ios::binary);
  if (!in.is_open()) {
    log.Error(who + "failed to open file");
    return core::Fail(core::ErrorCode::FileReadError);
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(*size));
  // A file that shrank after the size query fails here, rather than returning zero-filled trailing
  // bytes.
  if (static_cast<std::uint64_t>(in.gcount()) != *size) {
    log.Error(who + "failed to read file");
    return core::Fail(core::ErrorCode::FileReadError);
  }
  return bytes;
}

}  // namespace writer::domain
