/*
 * Simulates a monitor's DDC/CI side at the byte level. Load fills numeric VCP features, text VCP
 * values, a capabilities string and an EDID from the description. Write checks an incoming frame
 * and lets Answer prepare the reply in pending_, and Read hands that reply back. pending_ is
 * replaced by each valid frame and kept across reads, so a repeated read returns the same reply.
 * Writes and reads go to the recorder, and the ddcci.write and ddcci.read fault rules can refuse
 * or spoil them.
 */
#include "sim/ddc_monitor.h"

#include <algorithm>
#include <cstdlib>

#include "sim/display_link.h"
#include "sim/world.h"

namespace sim {

namespace {

constexpr std::uint8_t kAddress = 0x6E;
constexpr std::uint8_t kSource = 0x51;
constexpr std::uint8_t kVendorByte = 0x55;
constexpr std::uint8_t kGetVcp = 0x01;
constexpr std::uint8_t kSetVcp = 0x03;
constexpr std::uint8_t kCapabilities = 0x30;
constexpr std::uint8_t kCapabilitiesReply = 0xE3;
constexpr std::size_t kChunk = 32;
// A reply's checksum starts from the host's virtual address.
constexpr std::uint8_t kReplySeed = 0x50;

// Frames a reply as kAddress, then 0x80 plus the body length, then the body, then an XOR checksum
// seeded with kReplySeed. An 8-byte body gets the length byte 0x88 and 11 bytes in all.
std::vector<std::uint8_t> Reply(const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> reply;
  reply.reserve(body.size() + 3);
  reply.push_back(kAddress);
  reply.push_back(static_cast<std::uint8_t>(0x80 + body.size()));
  reply.insert(reply.end(), body.begin(), body.end());
  std::uint8_t sum = kReplySeed;
  for (std::uint8_t b : reply) sum ^= b;
  reply.push_back(sum);
  return reply;
}

// Accepts a number or numeric text and fails the node unless it lies from 0 to 0xFF.
std::uint8_t Code(const Node& node) {
  const auto code = NumberOrHexText(node, "code");
  if (code < 0 || code > 0xFF) node.Fail("code: a VCP code is one byte");
  return static_cast<std::uint8_t>(code);
}

}  // namespace

void DdcMonitor::Load(const Node& node) {
  node.Each("vcp", [&](const Node& f) {
    f.AllowOnly({"code", "value", "max"});
    const auto value = NumberOrHexText(f, "value", 0);
    const auto max = NumberOrHexText(f, "max", 100);
    if (value < 0 || value > 0xFFFF || max < 0 || max > 0xFFFF) f.Fail("value and max are 16-bit");
    // max defaults to 100 and value to 0; a later entry with the same code replaces an earlier
    // one.
    features_[Code(f)] = {static_cast<std::uint16_t>(value), static_cast<std::uint16_t>(max)};
  });
  node.Each("vcp_texts", [&](const Node& t) {
    t.AllowOnly({"code", "bytes"});
    auto bytes = t.Bytes("bytes");
    if (bytes.size() > 122) t.Fail("bytes: a reply holds at most 122 text bytes");
    texts_[Code(t)] = std::move(bytes);
  });
  capabilities_ = node.String("capabilities", "");
  edid_ = node.Bytes("edid", {});
}

bool DdcMonitor::Write(const std::string& link, std::span<const std::uint8_t> bytes) {
  World::Get().TheRecorder().Record("ddcci", "write", WithHexBytes(link, bytes));
  // The write is recorded before the fault is checked, so a refused write still appears in the
  // record.
  if (World::Get().TheFaults().Hit("ddcci.write")) return false;
  // A lone register byte only points the next read at the reply.
  if (bytes.size() < 3 || bytes[0] != kSource) return true;
  // A frame needs bit 7 set in its second byte, a length that accounts for every byte but source,
  // length and checksum, and a zero XOR of kAddress with all bytes. For example, 51 82 01 10 plus
  // its checksum gives n = 2 and five bytes.
  const std::size_t n = bytes[1] & 0x7F;
  std::uint8_t sum = kAddress;
  for (std::uint8_t b : bytes) sum ^= b;
  if (!(bytes[1] & 0x80) || n + 3 != bytes.size() || sum != 0) return true;  // not a frame: ignored
  Answer(bytes.subspan(2, n));
  return true;
}

void DdcMonitor::Answer(std::span<const std::uint8_t> frame) {
  // Any frame reaching here drops the previous reply, so an unknown or malformed request leaves
  // nothing pending and Read falls back to the empty reply.
  pending_.clear();
  if (frame.size() < 2 || frame[0] != kVendorByte) return;
  const std::uint8_t opcode = frame[1];
  if (opcode == kGetVcp && frame.size() >= 3) {
    const std::uint8_t code = frame[2];
    // A text value wins over a numeric feature with the same code; it is sent after a five-byte
    // header.
    if (auto text = texts_.find(code); text != texts_.end()) {
      std::vector<std::uint8_t> body{0x02, 0x00, code, 0x00, 0x00};
      body.insert(body.end(), text->second.begin(), text->second.end());
      pending_ = Reply(body);
      return;
    }
    const auto feature = features_.find(code);
    const bool known = feature != features_.end();
    // An unknown code still gets an answer, with result byte 1 and zero max and value.
    const Feature f = known ? feature->second : Feature{0, 0};
    pending_ = Reply({0x02, static_cast<std::uint8_t>(known ? 0 : 1), code, 0x00, static_cast<std::uint8_t>(f.max >> 8),
                      static_cast<std::uint8_t>(f.max), static_cast<std::uint8_t>(f.value >> 8),
                      static_cast<std::uint8_t>(f.value)});
  } else if (opcode == kSetVcp && frame.size() >= 3) {
    const std::uint8_t code = frame[2];
    const auto data = frame.subspan(3);
    // Exactly two data bytes set a numeric value, high byte first. Any other length, even none,
    // replaces the text value for that code.
    if (data.size() == 2) features_[code].value = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    else texts_[code].assign(data.begin(), data.end());
  } else if (opcode == kCapabilities && frame.size() >= 4) {
    // The offset comes big-endian in the request, and each reply carries up to kChunk bytes from
    // it plus the closing zero once that is reached. With a 40-character string, offset 32 yields
    // 8 characters and a zero, while offset 41 yields only the header.
    const std::size_t at = frame[2] * 256u + frame[3];
    std::vector<std::uint8_t> body{kCapabilitiesReply, frame[2], frame[3]};
    // The string ends with its zero byte.
    for (std::size_t i = at; i <= capabilities_.size() && i < at + kChunk; ++i)
      body.push_back(i < capabilities_.size() ? static_cast<std::uint8_t>(capabilities_[i]) : 0);
    pending_ = Reply(body);
  }
}

int DdcMonitor::Read(const std::string& link, std::span<std::uint8_t> out) {
  // With nothing pending, the reply is the frame Reply({}) would build: kAddress, 0x80 and
  // checksum 0x50 ^ 0x6E ^ 0x80 = 0xBE. The copy keeps fault effects off pending_.
  std::vector<std::uint8_t> reply = pending_.empty() ? std::vector<std::uint8_t>{kAddress, 0x80, 0xBE} : pending_;
  const auto effect = World::Get().TheFaults().Hit("ddcci.read");
  // sent is first bounded by the caller's buffer, and a short:N effect can only lower it further.
  // For example, short:4 with an 11-byte reply and a 32-byte buffer sends 4 bytes.
  std::size_t sent = std::min(reply.size(), out.size());
  if (effect) {
    if (*effect == "bad_checksum") reply.back() ^= 0xFF;
    else if (*effect == "bad_source") reply[0] = 0x6F;
    else if (*effect == "bad_opcode" && reply.size() > 2) reply[2] = 0xFF;
    else if (*effect == "zero_length") reply[1] = 0;
    else if (effect->starts_with("short:")) sent = std::min(sent, static_cast<std::size_t>(std::atoi(effect->c_str() + 6)));
    else {
      // Any other fault effect is a NACK: it is recorded and -1 is returned with nothing copied.
      World::Get().TheRecorder().Record("ddcci", "read", link + " NACK");
      return -1;
    }
  }
  std::copy_n(reply.begin(), sent, out.begin());
  World::Get().TheRecorder().Record("ddcci", "read", WithHexBytes(link, out.first(sent)));
  return static_cast<int>(sent);
}

}  // namespace sim
