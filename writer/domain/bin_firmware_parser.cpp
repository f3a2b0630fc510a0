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
  if (bytes.empty()) return Fail(ErrorCode::InvalidFileFormat);
  FirmwareData firmware;
  firmware.checksum = std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0});
  firmware.format = FirmwareFormat::Bin;
  firmware.size = static_cast<std::uint32_t>(bytes.size());
  firmware.data = std::move(bytes);
  return firmware;
}

}  // namespace

core::Result<FirmwareData> BinFirmwareParser::Parse(const std::string& path) {
  auto& log = core::Log();
  log.Info("BinFirmwareParser::Parse() - parsing: " + path);
  if (!FirmwareFileExists(path)) {
    log.Error("BinFirmwareParser::Parse() - file not found: " + path);
    return Fail(ErrorCode::FileNotFound);
  }
  const auto size = FirmwareFileSize(path);
  if (!size) {
    log.Error("BinFirmwareParser::Parse() - failed to open file");
    return Fail(ErrorCode::FileReadError);
  }
  log.Debug("BinFirmwareParser::Parse() - file size: " + std::to_string(*size) + " bytes");
  if (*size == 0) {
    log.Error("BinFirmwareParser::Parse() - file is empty");
    return Fail(ErrorCode::InvalidFileFormat);
  }
  if (*size > maxFileSize_) {
    log.Error("BinFirmwareParser::Parse() - file too large: " + std::to_string(*size) + " > " +
              std::to_string(maxFileSize_));
    return Fail(ErrorCode::FileTooLarge);
  }
  auto bytes = ReadFirmwareFile(path, *size, "BinFirmwareParser::Parse()");
  if (!bytes) return Fail(bytes.error());
  log.Info("BinFirmwareParser::Parse() - file read successfully");
  return BinFirmware(std::move(*bytes));
}

core::Result<FirmwareData> BinFirmwareParser::ParseFromMemory(std::span<const std::uint8_t> bytes) {
  return BinFirmware({bytes.begin(), bytes.end()});
}

bool BinFirmwareParser::CanParse(const std::string& path) const { return HasExtension(path, ".bin"); }

}  // namespace writer::domain
