// Time on a simulated I2C link, as the bus would take it: every byte is nine
// clock cycles (eight bits and the acknowledge) at the link's speed. The link
// charges the simulated clock for what it carries, for the waits a caller
// asks for, for the device's busy times and for calls left unanswered, and
// keeps an account of each, so a benchmark can set the clock against the
// bytes and waits of its own sequence.
#pragma once

#include <cstdint>

#include "sim/clock.h"
#include "sim/export.h"

namespace sim {

struct BusAccount {
  std::uint64_t payloadBytes = 0;  // arguments, data and answers
  std::uint64_t framingBytes = 0;  // what the link adds to each call
  Clock::Duration wire{0};         // both at the link's speed
  Clock::Duration waits{0};        // handshake delays the caller asked for
  Clock::Duration deviceBusy{0};   // erasing and programming
  Clock::Duration timeouts{0};     // calls nobody answered until the library gave up
};

class SIMPC_API I2cBus {
 public:
  static constexpr int kDefaultSpeedKhz = 100;

  // Back to the default speed with an empty account.
  void Reset();
  void SetSpeedKhz(int khz);
  int SpeedKhz() const { return speedKhz_; }

  void Carry(std::uint64_t payloadBytes, std::uint64_t framingBytes);
  void Wait(Clock::Duration d);
  void Busy(Clock::Duration d);
  void TimeOut(Clock::Duration d);

  // What `bytes` take on this link.
  Clock::Duration TimeOf(std::uint64_t bytes) const;
  const BusAccount& Account() const { return account_; }

 private:
  int speedKhz_ = kDefaultSpeedKhz;
  BusAccount account_;
};

}  // namespace sim
