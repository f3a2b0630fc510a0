/*
 * Reads monitor fields out of an EDID base block: the texts of the monitor-name and serial
 * descriptors, the image size in centimetres, and the resolution and refresh rate of the first
 * detailed timing. FillEdidFields gathers them into the request; callers pass a block of at least
 * 128 bytes.
 */
#include "edid.h"

#include <cmath>
#include <cstring>

#include "monitor_api.h"

namespace {

constexpr int kFirstDescriptor = 54;
constexpr int kDescriptorSize = 18;
constexpr int kDescriptorText = 13;
constexpr std::uint8_t kMonitorNameTag = 0xFC;
constexpr std::uint8_t kSerialTag = 0xFF;

// The text of the first descriptor with the tag, up to its first zero byte,
// untrimmed: the line feed and blanks that end it stay.
std::string DescriptorText(const std::uint8_t* block, int length, std::uint8_t tag) {
  // Descriptors are 18 bytes each, starting at byte 54. A display descriptor begins with two zero
  // bytes, keeps its tag at byte 3 and holds up to 13 text bytes from byte 5.
  for (int at = kFirstDescriptor; at + kDescriptorSize <= length; at += kDescriptorSize) {
    const std::uint8_t* d = block + at;
    if (d[0] != 0 || d[1] != 0 || d[3] != tag) continue;
    const auto* text = reinterpret_cast<const char*>(d + 5);
    return std::string(text, strnlen(text, kDescriptorText));
  }
  return {};
}

}  // namespace

std::string EdidModelName(const std::uint8_t* block, int length) { return DescriptorText(block, length, kMonitorNameTag); }

std::string EdidSerialText(const std::uint8_t* block, int length, int& widthCm, int& heightCm) {
  // Bytes 21 and 22 are the image's width and height in centimetres, copied as they stand.
  widthCm = block[21];
  heightCm = block[22];
  return DescriptorText(block, length, kSerialTag);
}

void EdidPreferredTiming(const std::uint8_t* block, std::uint32_t& width, std::uint32_t& height,
                         std::uint32_t& refresh) {
  // Takes the high nibble of byte 58 over byte 56: 0x70 and 0x80 give 7 × 256 + 128 = 1920.
  width = (block[58] >> 4) * 256u + block[56];
  height = (block[61] >> 4) * 256u + block[59];
  const std::uint32_t pixelClock = block[54] + block[55] * 256u;
  const std::uint32_t totalWidth = width + (block[58] & 0x0F) * 256u + block[57];
  const std::uint32_t totalHeight = height + (block[61] & 0x0F) * 256u + block[60];
  // A timing without a size has no refresh rate either (rather than a
  // division by zero).
  if (pixelClock == 0 || totalWidth == 0 || totalHeight == 0) {
    refresh = 0;
    return;
  }
  // The pixel clock is in 10 kHz units: a clock of 14850 over totals of 2200 × 1125 gives
  // 148500000 / 2475000 = 60 Hz.
  const double hertz = std::round(pixelClock * 10000.0 / (static_cast<double>(totalWidth) * totalHeight));
  // Only the low 16 bits are kept.
  refresh = static_cast<std::uint32_t>(hertz) & 0xFFFF;
}

void FillEdidFields(MonitorApi& request, const std::uint8_t* block, int length) {
  request.serialText = EdidSerialText(block, length, request.imageWidthCm, request.imageHeightCm);
  request.modelText = EdidModelName(block, length);
  std::uint32_t width = 0, height = 0, refresh = 0;
  EdidPreferredTiming(block, width, height, refresh);
  request.preferredWidth = static_cast<int>(width);
  request.preferredHeight = static_cast<int>(height);
  request.refreshRate = static_cast<int>(refresh);
}
