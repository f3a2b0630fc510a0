// The EDID reading of the EDID list: the identity in the base block, and a
// short summary of the block on standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct EdidInfo {
  std::string manufacturerId;  // three letters
  std::uint16_t productCode = 0;
  std::string monitorName;  // the 0xFC descriptor's text, trailing blanks cut
  std::string serialText;   // the 0xFF descriptor's text, cut the same way
};

struct DetailedTiming {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  double refreshRate = 0;
  bool valid = false;
};

// Fills `info` from a base block and prints its summary; false, with the
// record left empty, when fewer than 128 bytes are given.
bool ParseEdidInfo(const std::uint8_t* bytes, std::size_t length, EdidInfo& info);
// The first detailed timing of the base block that has a total size.
DetailedTiming ParseDetailedTiming(const std::uint8_t* bytes, std::size_t length);
