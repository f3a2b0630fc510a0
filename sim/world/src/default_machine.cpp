#include "sim/world.h"

namespace sim {

// What the suite sees when no machine description is named.
std::string_view DefaultMachine() {
  return R"({
  "clock": { "mode": "virtual" },
  "nvt_scaler": { "links": [ { "platform": "NVIDIA" } ] }
})";
}

}  // namespace sim
