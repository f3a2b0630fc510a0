/*
 * Records device calls, each stamped with the world clock's time, into a list guarded by a mutex.
 * Each record may also append a text line to a host file and is passed to one optional observer.
 * The observer is held by shared_ptr, copied under the lock and called after the lock is released.
 * This lets the callback call Calls or Observe without deadlocking, and replacing the observer
 * does not destroy one that is still running.
 */
#include "sim/recorder.h"

#include <fstream>

#include "sim/world.h"

namespace sim {

std::string HexBytes(std::span<const std::uint8_t> bytes) { return WithHexBytes({}, bytes); }

std::string WithHexBytes(std::string text, std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Each byte adds three characters, a space and two uppercase digits, so {0x0A, 0xFF} appends "
  // 0A FF".
  text.reserve(text.size() + 3 * bytes.size());
  for (std::uint8_t b : bytes) {
    text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

void Recorder::Record(std::string device, std::string call, std::string detail) {
  DeviceCall entry{std::move(device), std::move(call), std::move(detail), World::Get().TheClock().Now()};
  std::shared_ptr<const std::function<void(const DeviceCall&)>> observer;
  {
    std::lock_guard lock(mutex_);
    if (!mirror_.empty()) {
      // The file is reopened in append mode on every record, so MirrorTo can switch paths at any
      // time.
      std::ofstream out(mirror_, std::ios::app);
      out << entry.at.count() << ' ' << entry.device << ' ' << entry.call;
      if (!entry.detail.empty()) out << ' ' << entry.detail;
      out << '\n';
    }
    observer = observer_;
    // The entry is copied rather than moved when an observer exists, because the callback still
    // needs it after the lock.
    if (observer) calls_.push_back(entry);
    else calls_.push_back(std::move(entry));
  }
  if (observer) (*observer)(entry);
}

std::vector<DeviceCall> Recorder::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<DeviceCall> Recorder::CallsOf(std::string_view device) const {
  std::lock_guard lock(mutex_);
  std::vector<DeviceCall> out;
  for (const auto& c : calls_)
    if (c.device == device) out.push_back(c);
  return out;
}

void Recorder::Clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void Recorder::Observe(std::function<void(const DeviceCall&)> observer) {
  std::lock_guard lock(mutex_);
  // An empty function clears the observer.
  observer_ = observer ? std::make_shared<const std::function<void(const DeviceCall&)>>(std::move(observer)) : nullptr;
}

void Recorder::MirrorTo(std::string hostPath) {
  std::lock_guard lock(mutex_);
  mirror_ = std::move(hostPath);
}

}  // namespace sim
