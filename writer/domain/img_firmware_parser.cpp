#include "writer/core/hex.h"
#include "writer/core/logger.h"
#include "writer/domain/firmware_extension.h"
#include "writer/domain/firmware_file.h"
#include "writer/domain/firmware_parser.h"
#include "writer/domain/img_header.h"

namespace writer::domain {

using core::ErrorCode;
using core::Fail;

namespace {

std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return std::uint32_t{bytes[offset]} | std::uint32_t{bytes[offset + 1]} << 8 |
         std::uint32_t{bytes[offset + 2]} << 16 | std::uint32_t{bytes[offset + 3]} << 24;
}

// Takes the bytes by value so a file read is moved in and its header cut off
// in place, never held twice.
core::Result<FirmwareData> ImgFirmware(std::vector<std::uint8_t> bytes) {
  auto& log = core::Log();
  log.Debug("ImgFirmwareParser::ParseFromMemory() - data size: " + std::to_string(bytes.size()));
  if (bytes.size() < kImgHeaderSize) {
    log.Error("ImgFirmwareParser::ParseFromMemory() - data too small for header");
    return Fail(ErrorCode::InvalidFileFormat);
  }
  if (!HasImgMagic(bytes)) {
    log.Error("ImgFirmwareParser::ParseFromMemory() - invalid magic signature (expected VIZ5)");
    return Fail(ErrorCode::InvalidFileFormat);
  }
  const std::string version = std::to_string(bytes[4]) + "." + std::to_string(bytes[5]) + "." +
                              std::to_string(bytes[6]) + "." + std::to_string(bytes[7]);
  log.Debug("ImgFirmwareParser::ParseFromMemory() - version: " + version);
  const std::uint32_t size = ReadLe32(bytes, 8);
  const std::uint32_t checksum = ReadLe32(bytes, 12);
  std::uint32_t offset = ReadLe32(bytes, 16);
  if (offset == 0) offset = kImgHeaderSize;

  // An offset past the end leaves the whole input, header included, as payload.
  const std::size_t payloadStart = offset < bytes.size() ? offset : 0;
  const std::size_t payloadSize = bytes.size() - payloadStart;
  // The programming loop takes its page count and copy lengths from the size
  // field, so a size beyond the payload would have it read past the image.
  if (size > payloadSize) {
    log.Error("ImgFirmwareParser::ParseFromMemory() - size " + std::to_string(size) + " exceeds payload of " +
              std::to_string(payloadSize) + " bytes");
    return Fail(ErrorCode::InvalidFileFormat);
  }
  log.Info("ImgFirmwareParser::ParseFromMemory() - parsed IMG, version: " + version +
           ", size: " + std::to_string(size) + ", checksum: 0x" + core::Hex(checksum));

  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(payloadStart));
  FirmwareData firmware;
  firmware.data = std::move(bytes);
  firmware.version = version;
  firmware.checksum = checksum;
  firmware.format = FirmwareFormat::Img;
  firmware.size = size;
  return firmware;
}

}  // namespace

core::Result<FirmwareData> ImgFirmwareParser::Parse(const std::string& path) {
  auto bytes = ReadFirmwareFile(
      path, {.who = "ImgFirmwareParser::Parse()",
             .smallest = kImgHeaderSize,
             .tooSmall = "file too small for IMG header",
             .largest = maxFileSize_,
             .tooLarge = [](std::uint64_t, std::uint32_t) { return std::string("file too large"); }});
  if (!bytes) return Fail(bytes.error());
  return ImgFirmware(std::move(*bytes));
}

core::Result<FirmwareData> ImgFirmwareParser::ParseFromMemory(std::span<const std::uint8_t> bytes) {
  return ImgFirmware({bytes.begin(), bytes.end()});
}

bool ImgFirmwareParser::CanParse(const std::string& path) const { return HasExtension(path, ".img"); }

}  // namespace writer::domain
