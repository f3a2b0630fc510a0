// The simulated PC's clock. Virtual by default: a wait returns at once and
// moves the clock on, so the waits the suite must make cost nothing and can be
// checked. Real time is for the demo.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "sim/export.h"

namespace sim {

class SIMPC_API Clock {
 public:
  using Duration = std::chrono::microseconds;
  // The clock reads from 0 to kEnd: the PC shows it as a tick count in
  // milliseconds (unsigned) and as a performance counter of 100 ns steps in
  // 64 bits, which ends first. A wait that would carry it farther stops the
  // process with a message.
  static constexpr Duration kEnd{std::numeric_limits<Duration::rep>::max() / 10};
  // The longest wait a program can ask for (Sleep's milliseconds).
  static constexpr Duration kLongestWait = std::chrono::milliseconds(0xFFFFFFFFu);
  // A start from which the longest wait still ends in the clock's range.
  static constexpr Duration kLatestStart = kEnd - kLongestWait;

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
  // The reading d after `from`, checked against the clock's end.
  static Duration Later(Duration from, Duration d);

  mutable std::mutex mutex_;
  bool virtual_ = true;
  Duration virtualNow_{0};
  std::chrono::steady_clock::time_point realStart_ = std::chrono::steady_clock::now();
  Duration realOffset_{0};
  std::vector<Duration> sleeps_;
  std::shared_ptr<const std::function<void(Duration)>> sleepObserver_;
};

}  // namespace sim
