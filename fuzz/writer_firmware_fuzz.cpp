// Firmware files as Writer reads them: the parser chosen by content, then the
// BIN or IMG parser over the file. Parsing the same bytes from memory must
// come to the same answer, and an image never claims bytes it does not hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>

#include "check.h"
#include "scratch.h"
#include "writer/domain/firmware_parser.h"
#include "writer/domain/img_header.h"

using writer::domain::BinFirmwareParser;
using writer::domain::FirmwareData;
using writer::domain::FirmwareFormat;
using writer::domain::FirmwareParserFactory;
using writer::domain::ImgFirmwareParser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::ScratchPathAnsi("firmware.bin");
  fuzz::WriteScratchFile("firmware.bin", data, size);
  const std::span<const std::uint8_t> bytes(data, size);

  const auto fromFile = FirmwareParserFactory::ParseAuto(path);
  const bool img = writer::domain::HasImgMagic(bytes);
  const auto fromMemory =
      img ? ImgFirmwareParser().ParseFromMemory(bytes) : BinFirmwareParser().ParseFromMemory(bytes);

  FUZZ_CHECK(fromFile.has_value() == fromMemory.has_value());
  if (!fromFile) {
    FUZZ_CHECK(fromFile.error() == fromMemory.error());
    return 0;
  }
  const FirmwareData& firmware = *fromFile;
  FUZZ_CHECK(firmware.data == fromMemory->data && firmware.size == fromMemory->size &&
             firmware.checksum == fromMemory->checksum && firmware.version == fromMemory->version);
  FUZZ_CHECK(firmware.format == (img ? FirmwareFormat::Img : FirmwareFormat::Bin));
  FUZZ_CHECK(firmware.size != 0 || img);
  FUZZ_CHECK(firmware.size <= firmware.data.size());
  // The payload is the input's tail: the whole input for BIN.
  FUZZ_CHECK(firmware.data.size() <= size);
  const auto tail = bytes.last(firmware.data.size());
  FUZZ_CHECK(std::equal(firmware.data.begin(), firmware.data.end(), tail.begin()));
  if (!img) {
    FUZZ_CHECK(firmware.data.size() == size);
    FUZZ_CHECK(firmware.checksum == std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0}));
  }
  return 0;
}
