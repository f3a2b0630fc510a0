/*
 * Chooses between the IMG and BIN parsers by the file's first bytes and hands the path to that
 * parser, which reads the file again in full. Only the first kImgHeaderSize bytes are read for the
 * choice, and both parsers get the default 16 MiB limit.
 */
#include "writer/core/logger.h"
#include "writer/domain/firmware_file.h"
#include "writer/domain/firmware_parser.h"
#include "writer/domain/img_header.h"

namespace writer::domain {

core::Result<FirmwareData> FirmwareParserFactory::ParseAuto(const std::string& path) {
  auto& log = core::Log();
  log.Info("FirmwareParserFactory::ParseAuto() - file: " + path);
  if (!FirmwareFileExists(path)) {
    log.Error("FirmwareParserFactory::ParseAuto() - file not found");
    return core::Fail(core::ErrorCode::FileNotFound);
  }
  // A file shorter than the header still yields its prefix, so a 4-byte file holding "VIZ5" picks
  // IMG, which then refuses it as too small.
  const auto head = ReadFirmwareFileHead(path, kImgHeaderSize);
  if (!head) {
    log.Error("FirmwareParserFactory::ParseAuto() - failed to open file");
    return core::Fail(core::ErrorCode::FileReadError);
  }
  const FirmwareFormat format =
      head->empty() ? FirmwareFormat::None : HasImgMagic(*head) ? FirmwareFormat::Img : FirmwareFormat::Bin;
  log.Debug("FirmwareParserFactory::ParseAuto() - detected format from content: " +
            std::to_string(static_cast<std::uint32_t>(format)));

  if (format == FirmwareFormat::Img) {
    log.Info("FirmwareParserFactory::ParseAuto() - using IMG parser (VIZ5 magic detected)");
    ImgFirmwareParser parser(kMaxFirmwareFileSize);
    return parser.Parse(path);
  }
  // An empty file reaches the BIN parser too, which refuses it.
  log.Info("FirmwareParserFactory::ParseAuto() - using BIN parser (no IMG header)");
  BinFirmwareParser parser(kMaxFirmwareFileSize);
  return parser.Parse(path);
}

}  // namespace writer::domain
