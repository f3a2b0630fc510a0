/*
 * Simulates one display connection, DDC or DisplayPort AUX. I2C transfers go to the DDC/CI monitor
 * at kDdcCiAddress when Monitor() reports one, or else to register-file slaves configured by
 * address. On DisplayPort, native AUX reads and writes reach a sparse DPCD map. Load fills the
 * DPCD, the monitor and the slaves from one description node. Transfers and NACKs go to the
 * recorder, with AUX traffic split into pieces of at most kAuxPiece bytes.
 */
#include "sim/display_link.h"

#include <algorithm>
#include <cstdio>

#include "sim/world.h"

namespace sim {

namespace {

constexpr std::uint8_t kDdcCiAddress = 0x6E;

std::string AddressText(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void Record(const char* device, const char* call, std::string detail) {
  World::Get().TheRecorder().Record(device, call, std::move(detail));
}

}  // namespace

// Takes an integer, or a text parsed with base 0: "0x94" gives 148, "20" gives 20, and a leading 0
// means octal. Text with anything left over, or out of range, fails the node.
std::int64_t NumberOrHexText(const Node& node, std::string_view key) {
  if (!node.Has(key)) node.Fail(std::string(key) + ": missing (a whole number is required)");
  const auto& value = node.Json().at(std::string(key));
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    std::size_t used = 0;
    try {
      const std::int64_t n = std::stoll(text, &used, 0);
      if (used == text.size()) return n;
    } catch (const std::exception&) {
    }
  }
  node.Fail(std::string(key) + ": expected a whole number (or one as a text, e.g. \"0x94\")");
}

std::int64_t NumberOrHexText(const Node& node, std::string_view key, std::int64_t fallback) {
  return node.Has(key) ? NumberOrHexText(node, key) : fallback;
}

I2cSlave::I2cSlave(std::uint8_t address, int subAddressBytes)
    : address_(address), subAddressBytes_(subAddressBytes), registers_(subAddressBytes == 2 ? 0x10000 : 0x100) {}

void I2cSlave::Write(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  // The first subAddressBytes bytes set the pointer big-endian, and the rest are data written from
  // there, wrapping at the end. On a two-byte slave, 01 23 AA stores AA at 0x123 and leaves the
  // pointer at 0x124.
  if (bytes.size() >= static_cast<std::size_t>(subAddressBytes_)) {
    pointer_ = 0;
    for (; i < static_cast<std::size_t>(subAddressBytes_); ++i) pointer_ = (pointer_ << 8) | bytes[i];
    pointer_ %= registers_.size();
  }
  for (; i < bytes.size(); ++i) {
    registers_[pointer_] = bytes[i];
    pointer_ = (pointer_ + 1) % registers_.size();
  }
}

void I2cSlave::Read(std::span<std::uint8_t> out) {
  // Reads continue from wherever the last write or read left the pointer, wrapping at the end.
  for (auto& b : out) {
    b = registers_[pointer_];
    pointer_ = (pointer_ + 1) % registers_.size();
  }
}

void I2cSlave::SetRegisters(std::size_t at, std::span<const std::uint8_t> bytes) {
  // Bytes that run past the end wrap to the start.
  for (std::uint8_t b : bytes) registers_.at(at++ % registers_.size()) = b;
}

DisplayLink::DisplayLink(std::string name, Wire wire) : name_(std::move(name)), wire_(wire) {}

void DisplayLink::Load(const Node& node) {
  // DPCD entries are applied after the OUIs, so a later entry overwrites earlier bytes, OUIs
  // included.
  const auto put = [this](std::uint32_t at, const std::vector<std::uint8_t>& bytes) {
    for (std::uint8_t b : bytes) dpcd_[at++] = b;
  };
  const auto oui = [&](std::string_view key, std::uint32_t at) {
    if (!node.Has(key)) return;
    const auto bytes = node.Bytes(key);
    if (bytes.size() != 3) node.Fail(std::string(key) + ": an OUI is three bytes");
    put(at, bytes);
  };
  oui("sink_oui", kDpcdSinkOui);
  oui("branch_oui", kDpcdBranchOui);
  node.Each("dpcd", [&](const Node& entry) {
    entry.AllowOnly({"at", "bytes"});
    const auto at = NumberOrHexText(entry, "at");
    const auto bytes = entry.Bytes("bytes");
    // A write must end by 0xFFFFF: 4 bytes at 0xFFFFC fit, but 5 do not.
    if (at < 0 || at + static_cast<std::int64_t>(bytes.size()) > 0x100000) entry.Fail("DPCD addresses end at 0xFFFFF");
    put(static_cast<std::uint32_t>(at), bytes);
  });
  answersDdcCi_ = node.Bool("ddcci", true);
  // The monitor reads its own members (vcp, vcp_texts, capabilities, edid) from this same node.
  monitor_.Load(node);
  node.Each("i2c", [&](const Node& entry) {
    entry.AllowOnly({"address", "sub_address_bytes", "registers"});
    const auto address = NumberOrHexText(entry, "address");
    // Addresses are given in 8-bit form with the read bit clear; Slave matches either form.
    if (address < 0 || address > 0xFF || (address & 1)) entry.Fail("address: an 8-bit write address (even, below 0x100)");
    const auto width = entry.Int("sub_address_bytes", 1);
    if (width != 1 && width != 2) entry.Fail("sub_address_bytes: 1 or 2");
    // A second slave at the same address is refused, since Slave would only ever find the first.
    if (Slave(static_cast<std::uint8_t>(address))) entry.Fail("address: two slaves at one address");
    I2cSlave slave(static_cast<std::uint8_t>(address), static_cast<int>(width));
    entry.Each("registers", [&](const Node& r) {
      r.AllowOnly({"at", "bytes"});
      const auto at = NumberOrHexText(r, "at");
      // Only the start is checked; bytes running past the end wrap through SetRegisters.
      if (at < 0 || at > (width == 2 ? 0xFFFF : 0xFF)) r.Fail("at: beyond the register file");
      const auto bytes = r.Bytes("bytes");
      slave.SetRegisters(static_cast<std::size_t>(at), bytes);
    });
    slaves_.push_back(std::move(slave));
  });
}

I2cSlave* DisplayLink::Slave(std::uint8_t address8) {
  auto it = std::find_if(slaves_.begin(), slaves_.end(),
                         [address8](const I2cSlave& s) { return s.Address() == (address8 & 0xFE); });
  return it == slaves_.end() ? nullptr : &*it;
}

std::uint8_t DisplayLink::DpcdByte(std::uint32_t address) const {
  auto it = dpcd_.find(address);
  return it == dpcd_.end() ? 0 : it->second;
}

void DisplayLink::RecordPieces(const char* call, std::uint8_t address7, std::span<const std::uint8_t> bytes,
                               bool moreFollows) {
  const char* device = wire_ == Wire::DisplayPort ? "aux" : "ddc";
  const std::string head = name_ + AddressText(" 0x%02X", address7);
  // A DDC transfer is recorded as a single entry.
  if (wire_ == Wire::Ddc) {
    Record(device, call, WithHexBytes(head, bytes));
    return;
  }
  std::size_t at = 0;
  // Every AUX piece but the last is marked MOT, and the last one too when a read follows. The
  // do-while records one entry even for an empty write.
  do {
    const std::size_t n = std::min(kAuxPiece, bytes.size() - at);
    const bool mot = moreFollows || at + n < bytes.size();
    Record(device, call, WithHexBytes(mot ? head + " MOT" : head, bytes.subspan(at, n)));
    at += n;
  } while (at < bytes.size());
}

bool DisplayLink::I2c(std::uint8_t address8, std::span<const std::uint8_t> write, std::span<std::uint8_t> read) {
  return Transfer(address8, write, read) >= 0;
}

int DisplayLink::Transfer(std::uint8_t address8, std::span<const std::uint8_t> write, std::span<std::uint8_t> read) {
  const std::uint8_t address7 = address8 >> 1;
  const auto nack = [&] {
    // A NACK is labelled i2c-read only for a pure read.
    Record(wire_ == Wire::DisplayPort ? "aux" : "ddc", write.empty() && !read.empty() ? "i2c-read" : "i2c-write",
           name_ + AddressText(" 0x%02X", address7) + " NACK");
    return -1;
  };
  if ((address8 & 0xFE) == kDdcCiAddress && Monitor()) {
    // A write phase happens when there are bytes to write or nothing to read, so an empty write
    // probes the address. A refused write NACKs before the transfer is recorded.
    if ((!write.empty() || read.empty()) && !monitor_.Write(name_, write)) return nack();
    if (!write.empty() || read.empty()) RecordPieces("i2c-write", address7, write, !read.empty());
    if (read.empty()) return 0;
    // The count is what the monitor sent, which a short-read fault can make smaller than
    // requested. A read without a write gets whatever reply is still pending.
    const int sent = monitor_.Read(name_, read);
    if (sent < 0) return nack();
    RecordPieces("i2c-read", address7, read.first(static_cast<std::size_t>(sent)), false);
    return sent;
  }
  // Any other address needs a configured slave; otherwise the transfer NACKs.
  I2cSlave* slave = Slave(address8);
  if (!slave) return nack();
  if (!write.empty() || read.empty()) {
    slave->Write(write);
    RecordPieces("i2c-write", address7, write, !read.empty());
  }
  if (!read.empty()) {
    slave->Read(read);
    RecordPieces("i2c-read", address7, read, false);
  }
  // A slave fills the whole read buffer, and a write alone returns 0.
  return static_cast<int>(read.size());
}

bool DisplayLink::NativeRead(std::uint32_t address, std::span<std::uint8_t> out) {
  // Native AUX exists only on DisplayPort and moves 1 to kAuxPiece bytes; anything else returns
  // false and is not recorded.
  if (wire_ != Wire::DisplayPort || out.empty() || out.size() > kAuxPiece) return false;
  // DPCD addresses that were never written read as 0.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = DpcdByte(address + static_cast<std::uint32_t>(i));
  Record("aux", "native-read", WithHexBytes(name_ + AddressText(" 0x%05X", address), out));
  return true;
}

bool DisplayLink::NativeWrite(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  if (wire_ != Wire::DisplayPort || bytes.empty() || bytes.size() > kAuxPiece) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) dpcd_[address + static_cast<std::uint32_t>(i)] = bytes[i];
  Record("aux", "native-write", WithHexBytes(name_ + AddressText(" 0x%05X", address), bytes));
  return true;
}

}  // namespace sim
