// One scaler MCU model of the NT68 family as the built-in table holds it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace writer::domain {

struct McuInfo {
  std::uint16_t mcuId = 0;
  std::string modelName;
  std::string familyName;
  std::array<std::uint32_t, 3> numbers{0, 256, 0};  // unread by the system
  std::uint8_t clockByte = 0xFF;                     // 0xFF: the model has no clock register value
  bool flag = true;                                  // unread by the system
  bool is500Family = false;                          // the protocol keeps its own list
  bool secondMark = false;                           // unread by the system
  std::array<char, 2> signature{0, 0};               // "NT" in every table row
};

// The record used for an MCU that no database describes: only the id is known.
inline McuInfo MakeDefaultMcuInfo(std::uint16_t mcuId) {
  McuInfo info;
  info.mcuId = mcuId;
  return info;
}

}  // namespace writer::domain
