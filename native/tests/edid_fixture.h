// EDID base blocks for the simulated monitors: a monitor name and a serial
// descriptor, the image size, and one detailed timing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace test {

struct Timing {
  unsigned width, height, hBlank, vBlank, pixelClock10kHz;
};

// 1920 x 1080 at 60 Hz: 148.5 MHz over 2200 x 1125.
inline constexpr Timing kFullHd60{1920, 1080, 280, 45, 14850};

// The 13 bytes of a descriptor text as a monitor writes it: cut, or ended
// with a line feed and padded with blanks.
inline std::vector<std::uint8_t> DescriptorText(const std::string& text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  if (bytes.size() < 13) bytes.push_back(0x0A);
  bytes.resize(13, 0x20);
  return bytes;
}

inline std::vector<std::uint8_t> EdidBlock(const std::string& name, const std::string& serial, int widthCm = 60,
                                           int heightCm = 34, Timing t = kFullHd60) {
  std::vector<std::uint8_t> edid(128, 0);
  const std::uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::copy(std::begin(header), std::end(header), edid.begin());
  edid[21] = static_cast<std::uint8_t>(widthCm);
  edid[22] = static_cast<std::uint8_t>(heightCm);
  edid[54] = t.pixelClock10kHz & 0xFF;
  edid[55] = static_cast<std::uint8_t>(t.pixelClock10kHz >> 8);
  edid[56] = t.width & 0xFF;
  edid[57] = t.hBlank & 0xFF;
  edid[58] = static_cast<std::uint8_t>((t.width >> 8) << 4 | (t.hBlank >> 8));
  edid[59] = t.height & 0xFF;
  edid[60] = t.vBlank & 0xFF;
  edid[61] = static_cast<std::uint8_t>((t.height >> 8) << 4 | (t.vBlank >> 8));
  const auto descriptor = [&](int at, std::uint8_t tag, const std::string& text) {
    edid[at + 3] = tag;
    const auto bytes = DescriptorText(text);
    std::copy(bytes.begin(), bytes.end(), edid.begin() + at + 5);
  };
  descriptor(72, 0xFF, serial);
  descriptor(90, 0xFC, name);
  edid[108 + 3] = 0xFD;  // range limits, no text
  return edid;
}

inline std::string HexText(const std::vector<std::uint8_t>& bytes) {
  std::string hex;
  char digits[4];
  for (auto b : bytes) {
    std::snprintf(digits, sizeof digits, "%s%02X", hex.empty() ? "" : " ", b);
    hex += digits;
  }
  return hex;
}

}  // namespace test
