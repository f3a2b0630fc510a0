// The far end of one display output as a graphics driver reaches it: the I2C
// slaves of the monitor (a scaler answers at its 8-bit address, e.g. 0x94)
// and, on a DisplayPort link, the receiver's DPCD byte map with its sink and
// branch OUIs.
//
// A DisplayPort link carries I2C over the AUX channel: the driver moves each
// transaction in pieces of at most 16 bytes, every piece but the last of a
// transaction with the middle-of-transaction flag. Other links carry I2C on
// the DDC lines. Every transaction is recorded with the link's name first in
// the detail:
//   aux i2c-write  "<link> 0x4A MOT 23 01 02"    (7-bit address; MOT: more follows)
//   aux i2c-read   "<link> 0x4A 05 06"            (the bytes the slave sent)
//   aux native-read / native-write "<link> 0x00400 4B 56 4E"
//   ddc i2c-write / i2c-read "<link> 0x4A 23 01"
// A slave that is not there leaves "NACK" in place of the bytes.
//
// The monitor itself answers DDC/CI at 0x6E (sim/ddc_monitor.h) unless its
// description says "ddcci": false.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "sim/ddc_monitor.h"
#include "sim/description.h"
#include "sim/export.h"

namespace sim {

// A register file on the I2C bus: a write's first bytes (one or two, the
// sub-address) set the register pointer and the rest are stored from it on;
// a read returns the registers from the pointer on. The pointer moves with
// each byte and wraps at the end of the file.
class SIMPC_API I2cSlave {
 public:
  I2cSlave(std::uint8_t address, int subAddressBytes);

  std::uint8_t Address() const { return address_; }
  void Write(std::span<const std::uint8_t> bytes);
  void Read(std::span<std::uint8_t> out);
  std::uint8_t Register(std::size_t at) const { return registers_.at(at); }
  void SetRegisters(std::size_t at, std::span<const std::uint8_t> bytes);

 private:
  std::uint8_t address_;
  int subAddressBytes_;
  std::size_t pointer_ = 0;
  std::vector<std::uint8_t> registers_;
};

class SIMPC_API DisplayLink {
 public:
  enum class Wire { DisplayPort, Ddc };
  static constexpr std::size_t kAuxPiece = 16;
  static constexpr std::uint32_t kDpcdSinkOui = 0x400;
  static constexpr std::uint32_t kDpcdBranchOui = 0x500;

  DisplayLink(std::string name, Wire wire);

  // Members of a description: "sink_oui", "branch_oui" (three bytes),
  // "dpcd" ([{"at": "0x300", "bytes": "12 34"}]), "i2c" ([{"address":
  // "0x94", "sub_address_bytes": 1, "registers": [{"at": "0x23", "bytes":
  // "5A"}]}]), "ddcci" and the monitor's own members of DdcMonitor::Load.
  void Load(const Node& node);

  const std::string& Name() const { return name_; }
  void Rename(std::string name) { name_ = std::move(name); }
  Wire GetWire() const { return wire_; }
  I2cSlave* Slave(std::uint8_t address8);
  std::uint8_t DpcdByte(std::uint32_t address) const;

  // One I2C transaction: `write` to the slave, then `read` back from it (a
  // write-then-read is one transaction with a repeated start). False, after
  // the address, when no slave answers.
  bool I2c(std::uint8_t address8, std::span<const std::uint8_t> write, std::span<std::uint8_t> read);
  // The same, answering how many bytes the slave sent (it may send fewer
  // than asked), or -1 when it does not acknowledge.
  int Transfer(std::uint8_t address8, std::span<const std::uint8_t> write, std::span<std::uint8_t> read);
  // The monitor's DDC/CI side; null when it has none.
  DdcMonitor* Monitor() { return answersDdcCi_ ? &monitor_ : nullptr; }
  // One native AUX transfer of 1 to 16 bytes; false on other links or sizes.
  bool NativeRead(std::uint32_t address, std::span<std::uint8_t> out);
  bool NativeWrite(std::uint32_t address, std::span<const std::uint8_t> bytes);

 private:
  void RecordPieces(const char* call, std::uint8_t address7, std::span<const std::uint8_t> bytes, bool moreFollows);
  std::string name_;
  Wire wire_;
  std::vector<I2cSlave> slaves_;
  std::map<std::uint32_t, std::uint8_t> dpcd_;
  bool answersDdcCi_ = true;
  DdcMonitor monitor_;
};

// A member that is a whole number or a text of one ("0x94", "148").
std::int64_t NumberOrHexText(const Node& node, std::string_view key);
std::int64_t NumberOrHexText(const Node& node, std::string_view key, std::int64_t fallback);

}  // namespace sim
