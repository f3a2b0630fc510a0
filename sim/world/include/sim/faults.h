// Faults to inject. A rule names a fault point (a device call such as
// "nvt.write"), how many calls to let through first, how many to spoil
// (0: all after), and the effect the device is to show ("fail", "no_answer",
// "bad_reply", ... as each device documents).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sim/export.h"

namespace sim {

struct FaultRule {
  std::string point;
  int after = 0;
  int times = 0;
  std::string effect = "fail";
};

class SIMPC_API Faults {
 public:
  void Add(FaultRule rule);
  void Clear();
  // Counts one call at `point` and answers the effect of the first rule that
  // spoils it.
  std::optional<std::string> Hit(std::string_view point);
  int CallsAt(std::string_view point) const;

 private:
  mutable std::mutex mutex_;
  std::vector<FaultRule> rules_;
  // Looked up by every device call: hashed, and by the caller's text as it is.
  struct PointHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view point) const { return std::hash<std::string_view>{}(point); }
  };
  std::unordered_map<std::string, int, PointHash, std::equal_to<>> calls_;
};

}  // namespace sim
