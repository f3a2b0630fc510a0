// The simulated PC's clock. Virtual by default: a wait returns at once and
// moves the clock on, so the waits the suite must make cost nothing and can be
// checked. Real time is for the demo.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "sim/export.h"

namespace sim {

class SIMPC_API Clock {
 public:
  using Duration = std::chrono::microseconds;

  Duration Now() const;
  void Sleep(Duration d);
  void Advance(Duration d);

  bool IsVirtual() const;
  void SetVirtual(bool isVirtual);
  void SetStart(Duration start);

  // Every wait requested through Sleep, in order.
  std::vector<Duration> Sleeps() const;
  void ClearSleeps();
  // For tests that must act while the code waits (release what it waits
  // for): each wait is handed to `observer` as Sleep begins it, on the
  // waiting thread, outside the clock's lock. An empty function ends it.
  void ObserveSleeps(std::function<void(Duration)> observer);

 private:
  mutable std::mutex mutex_;
  bool virtual_ = true;
  Duration virtualNow_{0};
  std::chrono::steady_clock::time_point realStart_ = std::chrono::steady_clock::now();
  Duration realOffset_{0};
  std::vector<Duration> sleeps_;
  std::shared_ptr<const std::function<void(Duration)>> sleepObserver_;
};

}  // namespace sim
