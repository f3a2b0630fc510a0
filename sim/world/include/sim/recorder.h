// Every call that reaches a simulated device, in order, for tests to check
// what went over the bus. Optionally mirrored, one line a call, to a file so
// a test can read what another process sent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/clock.h"
#include "sim/export.h"

namespace sim {

struct DeviceCall {
  std::string device;  // "nvt", "adl", ...
  std::string call;    // the function or bus operation
  std::string detail;  // arguments and bytes, as the device writes them
  Clock::Duration at{0};
};

class SIMPC_API Recorder {
 public:
  void Record(std::string device, std::string call, std::string detail = {});
  std::vector<DeviceCall> Calls() const;
  std::vector<DeviceCall> CallsOf(std::string_view device) const;
  void Clear();
  void MirrorTo(std::string hostPath);
  // For tests that must see when a call happens, and on which thread: each
  // call is handed to `observer` as it is recorded, on the calling thread,
  // outside the recorder's lock. An empty function ends the observation.
  void Observe(std::function<void(const DeviceCall&)> observer);

 private:
  mutable std::mutex mutex_;
  std::vector<DeviceCall> calls_;
  std::string mirror_;
  std::shared_ptr<const std::function<void(const DeviceCall&)>> observer_;
};

// Bytes as the devices write them in a call's detail: " 4B 56 4E".
SIMPC_API std::string HexBytes(std::span<const std::uint8_t> bytes);
// The detail `text` followed by the bytes so, in one string.
SIMPC_API std::string WithHexBytes(std::string text, std::span<const std::uint8_t> bytes);

}  // namespace sim
