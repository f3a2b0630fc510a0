#include "sim/faults.h"

namespace sim {

void Faults::Add(FaultRule rule) {
  std::lock_guard lock(mutex_);
  rules_.push_back(std::move(rule));
}

void Faults::Clear() {
  std::lock_guard lock(mutex_);
  rules_.clear();
  // The points stay, counted from 0 again: the same points are hit after
  // every reset.
  for (auto& [point, calls] : calls_) calls = 0;
}

std::optional<std::string> Faults::Hit(std::string_view point) {
  std::lock_guard lock(mutex_);
  auto it = calls_.find(point);
  if (it == calls_.end()) it = calls_.emplace(std::string(point), 0).first;
  const int call = ++it->second;  // 1-based number of this call
  for (const auto& rule : rules_) {
    if (rule.point != point || call <= rule.after) continue;
    if (rule.times == 0 || call <= rule.after + rule.times) return rule.effect;
  }
  return std::nullopt;
}

int Faults::CallsAt(std::string_view point) const {
  std::lock_guard lock(mutex_);
  auto it = calls_.find(point);
  return it == calls_.end() ? 0 : it->second;
}

}  // namespace sim
