// The maker's DDC/CI frame that every driver path writes to the monitor at
// I2C address 0x6E: the source byte 0x51, a length byte 0x80 + n, n bytes
// beginning with 0x55, and a checksum, the XOR of 0x6E and every byte before
// it. A frame here starts with 0x51; drivers that take the register byte
// apart get frame[0] as the register and the rest as data. The builders
// leave the checksum byte 0: each path fills it as it hands the frame to its
// driver (SealFrame; on NVIDIA DdcChecksum on the I2C record), so it is
// computed once.
//
// And the replies, read back from 0x6F: byte 0 the monitor's address (0x6E),
// byte 1 its length byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using DdcFrame = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kDdcAddress = 0x6E;
inline constexpr std::uint8_t kDdcReadAddress = 0x6F;
inline constexpr std::uint8_t kDdcSource = 0x51;
inline constexpr std::size_t kVcpValueReplySize = 11;
inline constexpr std::size_t kCapabilitiesReplySize = 37;
inline constexpr std::size_t kCapabilitiesChunk = 32;
inline constexpr int kCapabilitiesPages = 9;
// The length byte holds n + 3 in its low seven bits.
inline constexpr std::size_t kMaxVcpTextWrite = 124;
// Text of a VCP text reply starts at this byte.
inline constexpr std::size_t kVcpTextStart = 7;

// Stores the XOR of 0x6E and every byte before the last in the last byte.
void SealFrame(DdcFrame& frame);

DdcFrame GetVcpFrame(std::uint8_t code);
DdcFrame SetVcpFrame(std::uint8_t code, std::uint8_t high, std::uint8_t low);
DdcFrame CapabilitiesFrame(std::uint8_t page, std::uint8_t offset);
// None when the text is longer than the length byte can tell.
std::optional<DdcFrame> SetVcpTextFrame(std::uint8_t code, std::string_view text);
// Why such a text is refused, for the log line of the refusing function.
std::string VcpTextRefusal(std::size_t length);

// Byte 8 * 256 + byte 9 of a Get VCP reply of at least 10 bytes; no other
// byte of the reply is looked at.
int VcpValue(std::span<const std::uint8_t> reply);
// Byte 6 * 256 + byte 7: the feature's maximum.
int VcpMaximum(std::span<const std::uint8_t> reply);

// The text of a Get VCP text reply, as hex text: byte 0 must be 0x6E and the
// length (byte 1 - 0x85) 1 to the count of bytes after byte 7 of the reply
// read. Logs why a reply is refused.
std::optional<std::string> VcpTextOfReply(std::span<const std::uint8_t> reply);

// Whether a capabilities reply starts as one: byte 0 0x6E, byte 2 0xE3.
bool IsCapabilitiesReply(std::span<const std::uint8_t> reply);
// Appends a capabilities reply's chunk to the text: the bytes from byte 5 up
// to and including the first zero byte, or all 32. Its length.
std::size_t AppendCapabilitiesChunk(std::string& text, std::span<const std::uint8_t, kCapabilitiesReplySize> reply);

// Two upper-case hex digits a byte, one blank between bytes.
std::string BytesToHex(const std::uint8_t* bytes, std::size_t count);
