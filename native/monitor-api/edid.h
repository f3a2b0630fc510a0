// The EDID rules of the driver paths: the texts of the monitor-name (0xFC)
// and serial-number (0xFF) descriptors, the image size and the first
// detailed timing of a base block.
#pragma once

#include <cstdint>
#include <string>

class MonitorApi;

// The smallest block the paths take: the base block.
inline constexpr int kEdidBlockSize = 128;

std::string EdidModelName(const std::uint8_t* block, int length);
std::string EdidSerialText(const std::uint8_t* block, int length, int& widthCm, int& heightCm);
// Reads bytes 54 to 61: the block must hold them.
void EdidPreferredTiming(const std::uint8_t* block, std::uint32_t& width, std::uint32_t& height,
                         std::uint32_t& refresh);

// Fills the request's EDID fields from a block of at least 128 bytes.
void FillEdidFields(MonitorApi& request, const std::uint8_t* block, int length);
