/*
 * Reads the identity and the first usable detailed timing from a 128-byte EDID base block and
 * prints a summary of them. ParseEdidInfo decodes the manufacturer and product code first. Only
 * when the fixed header matches does it print them and call ParseDetailedTiming for the mode. It
 * then takes the name and serial texts from the display descriptors. Both functions walk the same
 * four 18-byte slots at fixed offsets.
 */
#include "edid_info.h"

#include <algorithm>
#include <iomanip>
#include <iostream>

namespace {

constexpr std::size_t kBaseBlock = 128;
constexpr std::size_t kDescriptors[] = {54, 72, 90, 108};
constexpr std::size_t kDescriptorSize = 18;
constexpr std::uint8_t kHeader[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr std::uint8_t kNameTag = 0xFC;
constexpr std::uint8_t kSerialTag = 0xFF;

// The summary's texts, in code page 936 as its readers expect.
constexpr char kInvalidHeader[] = "EDID\xCA\xFD\xBE\xDD\xCE\xDE\xD0\xA7";  // EDID数据无效
constexpr char kBasicHeading[] = "=== \xCF\xD4\xCA\xBE\xC6\xF7\xBB\xF9\xB1\xBE\xD0\xC5\xCF\xA2 ===";  // === 显示器基本信息 ===
constexpr char kManufacturer[] = "\xD6\xC6\xD4\xEC\xC9\xCC: ";  // 制造商:
constexpr char kProduct[] = "\xB2\xFA\xC6\xB7" "ID: 0x";  // 产品ID: 0x
constexpr char kModeHeading[] = "=== \xCF\xD4\xCA\xBE\xC6\xF7\xB5\xB1\xC7\xB0\xC4\xA3\xCA\xBD ===";  // === 显示器当前模式 ===
constexpr char kResolution[] = "\xB7\xD6\xB1\xE6\xC2\xCA: ";  // 分辨率:
constexpr char kTimes[] = " \xA1\xC1 ";  // ×
constexpr char kRefresh[] = "\xCB\xA2\xD0\xC2\xC2\xCA: ";  // 刷新率:
constexpr char kNoMode[] = "\xCE\xDE\xB7\xA8\xB4\xD3" "EDID" "\xBB\xF1\xC8\xA1\xCF\xD4\xCA\xBE\xC4\xA3\xCA\xBD";  // 无法从EDID获取显示模式

bool HeaderIsRight(const std::uint8_t* bytes) { return std::equal(std::begin(kHeader), std::end(kHeader), bytes); }

std::string DescriptorText(const std::uint8_t* descriptor) {
  // The text is the 13 bytes after the descriptor's 5-byte head; trailing blanks and line ends are
  // cut, and an all-blank text becomes empty.
  std::string text(reinterpret_cast<const char*>(descriptor + 5), 13);
  const auto end = text.find_last_not_of(" \n\r\t");
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace

DetailedTiming ParseDetailedTiming(const std::uint8_t* bytes, std::size_t length) {
  DetailedTiming timing;
  if (!bytes || length < kBaseBlock || !HeaderIsRight(bytes)) return timing;
  for (std::size_t at : kDescriptors) {
    if (at + kDescriptorSize > length) break;
    const std::uint8_t* d = bytes + at;
    // The pixel clock is little-endian in units of 10 kHz; zero marks a display descriptor, which
    // is skipped.
    const unsigned clock = d[0] | (d[1] << 8);
    if (clock == 0) continue;
    // Each 12-bit size takes its upper four bits from a shared byte: d[4]=0x71, d[2]=0x80 and
    // d[3]=0x18 give width 0x780 = 1920 and blanking 0x118 = 280.
    const unsigned width = ((d[4] & 0xF0u) << 4) | d[2];
    const unsigned hBlank = ((d[4] & 0x0Fu) << 8) | d[3];
    const unsigned height = ((d[7] & 0xF0u) << 4) | d[5];
    const unsigned vBlank = ((d[7] & 0x0Fu) << 8) | d[6];
    timing.width = static_cast<std::uint16_t>(width);
    timing.height = static_cast<std::uint16_t>(height);
    const std::uint32_t totalWidth = width + hBlank;
    const std::uint32_t totalHeight = height + vBlank;
    // The sizes are stored before this check, so a result left invalid still carries those of the
    // last slot that had a clock.
    if (totalWidth != 0 && totalHeight != 0) {
      // A clock of 14850 (148.5 MHz) over totals of 2200 × 1125 gives 60.00 Hz.
      timing.refreshRate = clock * 10000.0 / static_cast<std::uint32_t>(totalWidth * totalHeight);
      timing.valid = true;
      break;
    }
  }
  return timing;
}

bool ParseEdidInfo(const std::uint8_t* bytes, std::size_t length, EdidInfo& info) {
  if (!bytes || length < kBaseBlock) {
    std::cout << "Invalid EDID data." << std::endl;
    return false;
  }
  // The manufacturer is three big-endian 5-bit letters, where 1 stands for 'A': bytes 0x04 0x43
  // give 0x0443, which splits into 1, 2, 3 and reads "ABC".
  const std::uint16_t manufacturer = static_cast<std::uint16_t>((bytes[8] << 8) | bytes[9]);
  info.manufacturerId = {static_cast<char>(((manufacturer >> 10) & 0x1F) + 64),
                         static_cast<char>(((manufacturer >> 5) & 0x1F) + 64),
                         static_cast<char>((manufacturer & 0x1F) + 64)};
  // Unlike the manufacturer, the product code is little-endian.
  info.productCode = static_cast<std::uint16_t>(bytes[10] | (bytes[11] << 8));

  // A wrong header still fills the identity and descriptor texts and returns true; only the
  // printed summary changes.
  if (!HeaderIsRight(bytes)) {
    std::cout << kInvalidHeader << std::endl;
  } else {
    std::cout << kBasicHeading << std::endl;
    std::cout << kManufacturer << info.manufacturerId << std::endl;
    std::cout << kProduct << std::hex << info.productCode << std::dec << std::endl;
    std::cout << std::endl;
    const DetailedTiming timing = ParseDetailedTiming(bytes, length);
    if (timing.valid) {
      std::cout << kModeHeading << std::endl;
      std::cout << kResolution << timing.width << kTimes << timing.height << std::endl;
      std::cout << kRefresh << std::fixed << std::setprecision(2) << timing.refreshRate << " Hz" << std::endl;
    } else {
      std::cout << kNoMode << std::endl;
    }
  }

  for (std::size_t at : kDescriptors) {
    const std::uint8_t* d = bytes + at;
    // Display descriptors begin with three zero bytes. The fourth byte's tag picks name or serial,
    // and a later slot with the same tag overwrites an earlier one.
    if (d[0] != 0 || d[1] != 0 || d[2] != 0) continue;
    if (d[3] == kNameTag) info.monitorName = DescriptorText(d);
    if (d[3] == kSerialTag) info.serialText = DescriptorText(d);
  }
  return true;
}
