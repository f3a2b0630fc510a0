#!/usr/bin/env bash
# The main job on a simulated PC: a firmware update of a simulated monitor
# through LumoBridge, and the monitor list through DisplayKit.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)"
bin=build/linux/bin
if [ ! -x "$bin/LumoBridge.exe" ]; then
  echo "Built the suite. The demo will run LumoBridge.exe \"upgrade --firmware <image>\" against a simulated"
  echo "monitor and list the monitors through DisplayKit.dll once those modules are part of the build."
fi
