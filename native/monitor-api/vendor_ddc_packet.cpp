/*
 * Builds the vendor DDC/CI frames that the driver paths write, and reads fields out of the
 * monitor's replies. Frame lays out the source byte, the length byte, the body and a zero checksum
 * slot; SealFrame fills that slot just before a frame goes to a driver. The reply readers take
 * fixed byte positions from the caller's buffer, and capability chunks are appended one after
 * another into a single text.
 */
#include "vendor_ddc_packet.h"

#include <algorithm>

#include "logging.h"

namespace {

constexpr std::uint8_t kVendorByte = 0x55;
constexpr std::uint8_t kGetVcp = 0x01;
constexpr std::uint8_t kSetVcp = 0x03;
constexpr std::uint8_t kCapabilities = 0x30;
constexpr std::uint8_t kCapabilitiesReply = 0xE3;
constexpr std::uint8_t kVcpTextLengthBase = 0x85;

DdcFrame Frame(std::initializer_list<std::uint8_t> body, std::string_view more = {}) {
  // The length byte counts only body and extra bytes, not the source or checksum: a Get VCP
  // frame's five body bytes give 0x85 in a frame of eight bytes.
  DdcFrame frame{kDdcSource, static_cast<std::uint8_t>(0x80 + body.size() + more.size())};
  frame.insert(frame.end(), body.begin(), body.end());
  frame.insert(frame.end(), more.begin(), more.end());
  frame.push_back(0);  // the checksum, filled as the frame is written
  return frame;
}

}  // namespace

void SealFrame(DdcFrame& frame) {
  // Starting from 0x6E folds the monitor's address into the sum without it being in the frame; the
  // loop stops before the last byte, the checksum slot itself.
  std::uint8_t sum = kDdcAddress;
  for (std::size_t i = 0; i + 1 < frame.size(); ++i) sum ^= frame[i];
  frame.back() = sum;
}

DdcFrame GetVcpFrame(std::uint8_t code) { return Frame({kVendorByte, kGetVcp, code, 0x00, 0x00}); }

DdcFrame SetVcpFrame(std::uint8_t code, std::uint8_t high, std::uint8_t low) {
  return Frame({kVendorByte, kSetVcp, code, high, low});
}

DdcFrame CapabilitiesFrame(std::uint8_t page, std::uint8_t offset) {
  return Frame({kVendorByte, kCapabilities, page, offset});
}

std::optional<DdcFrame> SetVcpTextFrame(std::uint8_t code, std::string_view text) {
  // 124 text bytes plus the three body bytes make the length byte 0x80 + 127 = 0xFF, the most one
  // byte holds.
  if (text.size() > kMaxVcpTextWrite) return std::nullopt;
  return Frame({kVendorByte, kSetVcp, code}, text);
}

std::string VcpTextRefusal(std::size_t length) {
  return "refused a VCP text of " + std::to_string(length) + " bytes, longer than a frame carries (" +
         std::to_string(kMaxVcpTextWrite) + ")";
}

// Big-endian: bytes 0x01 and 0x2C give 300.
int VcpValue(std::span<const std::uint8_t> reply) { return reply[8] * 256 + reply[9]; }

int VcpMaximum(std::span<const std::uint8_t> reply) { return reply[6] * 256 + reply[7]; }

std::optional<std::string> VcpTextOfReply(std::span<const std::uint8_t> reply) {
  if (reply[0] != kDdcAddress) {
    LOG(ERROR) << "GetStrCapablitiy invalid response, readBytes[0] != 0x6E";
    return std::nullopt;
  }
  // A length byte of 0x88 gives three text bytes; the bound keeps them inside the reply read,
  // counting from byte 7.
  const int length = reply[1] - kVcpTextLengthBase;
  if (length < 1 || static_cast<std::size_t>(length) > reply.size() - kVcpTextStart) {
    LOG(ERROR) << "GetStrCapablitiy invalid response length: " << length;
    return std::nullopt;
  }
  return BytesToHex(reply.data() + kVcpTextStart, static_cast<std::size_t>(length));
}

bool IsCapabilitiesReply(std::span<const std::uint8_t> reply) {
  return reply[0] == kDdcAddress && reply[2] == kCapabilitiesReply;
}

std::size_t AppendCapabilitiesChunk(std::string& text, std::span<const std::uint8_t, kCapabilitiesReplySize> reply) {
  // Bytes 0 to 4 of the 37-byte reply precede the chunk, leaving 32 bytes.
  const auto chunk = std::span(reply).subspan(5);
  const auto zero = std::find(chunk.begin(), chunk.end(), 0);
  // A zero at chunk position 10 gives 11, so the zero itself is appended too; without a zero all
  // 32 bytes go in.
  const std::size_t length = zero == chunk.end() ? chunk.size() : static_cast<std::size_t>(zero - chunk.begin()) + 1;
  text.append(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(length));
  return length;
}

std::string BytesToHex(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::size_t i = 0; i < count; ++i) {
    // A blank goes before every byte but the first, so 0x0A 0xFF gives "0A FF" with no trailing
    // blank.
    if (i) hex += ' ';
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0F];
  }
  return hex;
}
