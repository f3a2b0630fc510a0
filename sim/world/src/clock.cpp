/*
 * Keeps simulated time in one of two modes. In virtual mode time moves only through Sleep and
 * Advance; in real mode it is steady-clock elapsed time plus an offset. Every sleep is recorded
 * and may first be reported to one observer. Switching mode or setting the start carries the
 * current time across, so readings do not jump.
 */
#include "sim/clock.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace sim {

Clock::Duration Clock::Later(Duration from, Duration d) {
  // A negative step, or one that would pass kEnd, aborts the process instead of letting time run
  // backwards or overflow.
  if (d.count() < 0 || d > kEnd - from) {
    std::fprintf(stderr, "simpc: the clock cannot move by %lld us from %lld us: it ends at %lld us\n",
                 static_cast<long long>(d.count()), static_cast<long long>(from.count()),
                 static_cast<long long>(kEnd.count()));
    std::abort();
  }
  return from + d;
}

Clock::Duration Clock::Now() const {
  std::lock_guard lock(mutex_);
  if (virtual_) return virtualNow_;
  return realOffset_ + std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - realStart_);
}

void Clock::Sleep(Duration d) {
  std::shared_ptr<const std::function<void(Duration)>> observer;
  {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(d);
    observer = sleepObserver_;
  }
  // The observer is a shared copy taken under the lock and called outside it, so it can call back
  // into the clock or be replaced meanwhile.
  if (observer) (*observer)(d);
  {
    std::lock_guard lock(mutex_);
    if (virtual_) {
      virtualNow_ = Later(virtualNow_, d);
      return;
    }
  }
  // In real mode the time passes by itself, so the offset stays as it is.
  std::this_thread::sleep_for(d);
}

void Clock::ObserveSleeps(std::function<void(Duration)> observer) {
  std::lock_guard lock(mutex_);
  sleepObserver_ = observer ? std::make_shared<const std::function<void(Duration)>>(std::move(observer)) : nullptr;
}

void Clock::Advance(Duration d) {
  std::lock_guard lock(mutex_);
  if (virtual_) virtualNow_ = Later(virtualNow_, d);
  else realOffset_ = Later(realOffset_, d);
}

bool Clock::IsVirtual() const {
  std::lock_guard lock(mutex_);
  return virtual_;
}

void Clock::SetVirtual(bool isVirtual) {
  // Now takes the lock itself, so the current time is read before locking; both modes then
  // continue from it.
  const Duration now = Now();
  std::lock_guard lock(mutex_);
  virtual_ = isVirtual;
  virtualNow_ = now;
  realStart_ = std::chrono::steady_clock::now();
  realOffset_ = now;
}

void Clock::SetStart(Duration start) {
  std::lock_guard lock(mutex_);
  virtualNow_ = start;
  realStart_ = std::chrono::steady_clock::now();
  realOffset_ = start;
}

std::vector<Clock::Duration> Clock::Sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

void Clock::ClearSleeps() {
  std::lock_guard lock(mutex_);
  sleeps_.clear();
}

}  // namespace sim
