#include "sim/i2c_bus.h"

#include "sim/world.h"

namespace sim {

namespace {

constexpr std::uint64_t kCyclesPerByte = 9;

// Adds a time to its part of the account and to the clock.
void Charge(Clock::Duration& part, Clock::Duration d) {
  if (d <= Clock::Duration::zero()) return;
  part += d;
  World::Get().TheClock().Advance(d);
}

}  // namespace

void I2cBus::Reset() {
  speedKhz_ = kDefaultSpeedKhz;
  account_ = {};
}

void I2cBus::SetSpeedKhz(int khz) {
  if (khz > 0) speedKhz_ = khz;
}

Clock::Duration I2cBus::TimeOf(std::uint64_t bytes) const {
  // kHz are cycles per millisecond.
  return Clock::Duration(bytes * kCyclesPerByte * 1000 / static_cast<std::uint64_t>(speedKhz_));
}

void I2cBus::Carry(std::uint64_t payloadBytes, std::uint64_t framingBytes) {
  const Clock::Duration d = TimeOf(payloadBytes + framingBytes);
  account_.payloadBytes += payloadBytes;
  account_.framingBytes += framingBytes;
  Charge(account_.wire, d);
}

void I2cBus::Wait(Clock::Duration d) { Charge(account_.waits, d); }

void I2cBus::Busy(Clock::Duration d) { Charge(account_.deviceBusy, d); }

void I2cBus::TimeOut(Clock::Duration d) { Charge(account_.timeouts, d); }

}  // namespace sim
