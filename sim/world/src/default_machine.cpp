#include "sim/world.h"

namespace sim {

// What the suite sees when no machine description is named.
std::string_view DefaultMachine() {
  return R"({
  "clock": { "mode": "virtual" },
  "nvt_scaler": { "links": [ { "platform": "NVIDIA" } ] },
  "displays": { "adapters": [
    { "description": "NVIDIA GeForce RTX 3060", "device_id": "PCI\\VEN_10DE&DEV_2504&SUBSYS_397D1462&REV_A1",
      "outputs": [ { "monitors": [
        { "device_id": "MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001", "name": "QLM 27 Pro",
          "signal": { "width": 2560, "height": 1440, "refresh": 144 } } ] } ] } ] }
})";
}

}  // namespace sim
