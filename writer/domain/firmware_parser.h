// Firmware image parsers: BIN (raw bytes) and IMG (a 64-byte "VIZ5" header
// before the payload), and the choice between them by content.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "writer/core/result.h"
#include "writer/domain/firmware_data.h"

namespace writer::domain {

class IFirmwareParser {
 public:
  virtual ~IFirmwareParser() = default;
  virtual core::Result<FirmwareData> Parse(const std::string& path) = 0;
  virtual core::Result<FirmwareData> ParseFromMemory(std::span<const std::uint8_t> bytes) = 0;
  // By the path's extension only.
  virtual bool CanParse(const std::string& path) const = 0;
  virtual FirmwareFormat GetFormat() const = 0;
  virtual void SetMaxFileSize(std::uint32_t bytes) = 0;
};

inline constexpr std::uint32_t kMaxFirmwareFileSize = 16u * 1024 * 1024;

class BinFirmwareParser final : public IFirmwareParser {
 public:
  explicit BinFirmwareParser(std::uint32_t maxFileSize = kMaxFirmwareFileSize) : maxFileSize_(maxFileSize) {}
  core::Result<FirmwareData> Parse(const std::string& path) override;
  core::Result<FirmwareData> ParseFromMemory(std::span<const std::uint8_t> bytes) override;
  bool CanParse(const std::string& path) const override;
  FirmwareFormat GetFormat() const override { return FirmwareFormat::Bin; }
  void SetMaxFileSize(std::uint32_t bytes) override { maxFileSize_ = bytes; }

 private:
  std::uint32_t maxFileSize_;
};

class ImgFirmwareParser final : public IFirmwareParser {
 public:
  explicit ImgFirmwareParser(std::uint32_t maxFileSize = kMaxFirmwareFileSize) : maxFileSize_(maxFileSize) {}
  core::Result<FirmwareData> Parse(const std::string& path) override;
  core::Result<FirmwareData> ParseFromMemory(std::span<const std::uint8_t> bytes) override;
  bool CanParse(const std::string& path) const override;
  FirmwareFormat GetFormat() const override { return FirmwareFormat::Img; }
  void SetMaxFileSize(std::uint32_t bytes) override { maxFileSize_ = bytes; }

 private:
  std::uint32_t maxFileSize_;
};

class FirmwareParserFactory {
 public:
  // IMG when the file starts with "VIZ5", else BIN; the name plays no part.
  static core::Result<FirmwareData> ParseAuto(const std::string& path);
};

}  // namespace writer::domain
