// A small framed command with a checksummed reply, offered through
// IIspProtocol::SendCommand. The flashing road does not use it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "writer/core/result.h"

namespace writer::protocol {

struct IspPacket {
  std::uint8_t command = 0;
  std::vector<std::uint8_t> payload;

  // 6E, payload length + 1, command, payload, XOR of all preceding bytes.
  std::vector<std::uint8_t> Serialize() const;
};

// The payload of a reply to `command`: 6F, N, ~command, N - 1 payload bytes,
// XOR of everything before it.
core::Result<std::vector<std::uint8_t>> ParseIspReply(std::uint8_t command, std::span<const std::uint8_t> reply);

}  // namespace writer::protocol
