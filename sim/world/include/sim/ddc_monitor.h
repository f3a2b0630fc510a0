// The monitor's side of DDC/CI as the graphics drivers reach it at the I2C
// address 0x6E (reads from 0x6F): the maker's vendor frame (source 0x51, a
// length byte 0x80 + n, n bytes beginning with 0x55, an XOR checksum over
// 0x6E and every byte before it), and the monitor's EDID.
//
// It answers Get VCP (0x01) with a value reply, or with the feature's text
// when it has one; takes Set VCP (0x03) values and texts; and serves the
// capabilities string in chunks of up to 32 bytes by page and offset (0x30).
// A frame with a wrong length or checksum is ignored. A read with nothing
// pending gets the null message 6E 80 BE.
//
// Every frame is recorded as device "ddcci", call "write" or "read", with
// the link's name and the bytes ("nvidia/0/0 51 85 55 01 10 00 00 FE").
// Fault points "ddcci.write" and "ddcci.read"; effects: "no_reply" (any
// unknown word too: the monitor does not acknowledge), "bad_checksum",
// "bad_source" (byte 0 is 0x6F), "bad_opcode" (byte 2 is 0xFF),
// "zero_length" (byte 1 is 0), "short:N" (only the first N bytes come).
//
// The same monitor also answers standard MCCS, as Windows' monitor-
// configuration calls reach it: the same features and capabilities string.
// Recorded as device "mccs", calls "get_vcp", "set_vcp", "capabilities"
// ("nvidia/0/0 10" / "nvidia/0/0 10 50" / "nvidia/0/0"); fault points
// "mccs." + the call, effects "no_reply" (any unknown word too),
// "bad_checksum" and "unsupported".
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "sim/description.h"
#include "sim/export.h"

namespace sim {

class SIMPC_API DdcMonitor {
 public:
  struct Feature {
    std::uint16_t value = 0;
    std::uint16_t max = 100;
  };

  // Members of a monitor's description: "vcp" ([{"code", "value", "max"}]),
  // "vcp_texts" ([{"code", "bytes"}]), "capabilities" (text) and "edid"
  // (bytes).
  void Load(const Node& node);

  // A write to 0x6E: the bytes after the address. False: not acknowledged.
  bool Write(const std::string& link, std::span<const std::uint8_t> bytes);
  // A read from 0x6F. The count of bytes the monitor sent (the rest of `out`
  // is left as it was), or -1 when it does not acknowledge.
  int Read(const std::string& link, std::span<std::uint8_t> out);

  // What a standard request came to.
  enum class StandardAnswer { Done, Unsupported, NoReply, BadChecksum };
  // A feature the monitor does not know, or one that only has a text, is
  // unsupported.
  StandardAnswer StandardGetVcp(const std::string& link, std::uint8_t code, Feature& out);
  // Keeps the low 16 bits, as the wire carries them.
  StandardAnswer StandardSetVcp(const std::string& link, std::uint8_t code, std::uint32_t value);
  StandardAnswer StandardCapabilities(const std::string& link, std::string& out);

  const std::vector<std::uint8_t>& Edid() const { return edid_; }
  std::map<std::uint8_t, Feature>& Features() { return features_; }
  std::map<std::uint8_t, std::vector<std::uint8_t>>& Texts() { return texts_; }
  std::string& Capabilities() { return capabilities_; }

 private:
  void Answer(std::span<const std::uint8_t> frame);
  std::map<std::uint8_t, Feature> features_;
  std::map<std::uint8_t, std::vector<std::uint8_t>> texts_;
  std::string capabilities_;
  std::vector<std::uint8_t> edid_;
  std::vector<std::uint8_t> pending_;
};

}  // namespace sim
