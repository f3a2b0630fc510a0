/*
 * Frames an ISP request and unpacks its reply. Both directions are checked with a running XOR of
 * every byte before the checksum byte.
 */
#include "writer/protocol/isp_packet.h"

#include <numeric>
#include <string>

#include "writer/core/hex.h"
#include "writer/core/logger.h"

namespace writer::protocol {

namespace {

constexpr std::uint8_t kRequestAddress = 0x6E;
constexpr std::uint8_t kReplyAddress = 0x6F;

// Folds the bytes with XOR starting from 0, so an empty span gives 0.
std::uint8_t Xor(std::span<const std::uint8_t> bytes) {
  return std::accumulate(bytes.begin(), bytes.end(), std::uint8_t{0},
                         [](std::uint8_t sum, std::uint8_t b) { return static_cast<std::uint8_t>(sum ^ b); });
}

}  // namespace

std::vector<std::uint8_t> IspPacket::Serialize() const {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(payload.size() + 4);
  bytes.push_back(kRequestAddress);
  // The length byte counts the command plus the payload, so a 2-byte payload gives 3.
  bytes.push_back(static_cast<std::uint8_t>(payload.size() + 1));
  bytes.push_back(command);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  // The checksum covers the address, length, command and payload bytes.
  const std::uint8_t checksum = Xor(bytes);
  bytes.push_back(checksum);
  core::Log().Trace("IspPacket::Serialize() - cmd: 0x" + core::Hex(command, 2) + ", len: " +
                    std::to_string(bytes.size()) + ", checksum: 0x" + core::Hex(checksum, 2));
  return bytes;
}

core::Result<std::vector<std::uint8_t>> ParseIspReply(std::uint8_t command, std::span<const std::uint8_t> reply) {
  // A reply shorter than four bytes, or one that does not start with the reply address, is a
  // format error.
  if (reply.size() < 4 || reply[0] != kReplyAddress) return core::Fail(core::ErrorCode::InvalidFileFormat);
  const std::size_t n = reply[1];
  // The reply needs the address, the N byte, the N bytes it counts (command echo plus payload) and
  // the checksum: at least N + 3 bytes.
  if (reply.size() < n + 3) return core::Fail(core::ErrorCode::InvalidFileFormat);
  // Example: N = 3 means reply[0] to reply[4] are XORed and compared with reply[5].
  if (Xor(reply.first(n + 2)) != reply[n + 2]) return core::Fail(core::ErrorCode::ChecksumMismatch);
  // The echo is the bitwise complement of the command, so command 0x10 expects 0xEF.
  if (reply[2] != static_cast<std::uint8_t>(~command)) return core::Fail(core::ErrorCode::IspModeFailed);
  // An N of 0 or 1 carries no payload, so an empty vector is returned before n - 1 is used in the
  // range.
  if (n < 2) return std::vector<std::uint8_t>{};
  // The payload is the N - 1 bytes after the command echo.
  return std::vector<std::uint8_t>(reply.begin() + 3, reply.begin() + 3 + static_cast<std::ptrdiff_t>(n - 1));
}

}  // namespace writer::protocol
