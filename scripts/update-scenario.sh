#!/usr/bin/env bash
# One firmware update on a simulated PC, for the demo and the Windows run.
#   update-scenario.sh DIR          writes DIR/firmware.bin, a 192 KiB BIN image
#                                   (past the first 64 KiB, where page addressing
#                                   changes), and DIR/machine.json, a machine whose
#                                   scaler sits behind NVIDIA graphics with its
#                                   flash kept in DIR/flash.bin (the machine is
#                                   bridge/tests/end_to_end/machine.json)
#   update-scenario.sh --check DIR  succeeds when the flash holds the image
# The description names its flash file relative to DIR: runs start in DIR,
# with SIMPC_MACHINE=machine.json.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ "$1" = --check ]; then
  cd "$2"
  exec cmp -s -n "$(stat -c %s firmware.bin)" firmware.bin flash.bin
fi
cd "$1"
head -c 196608 <(seq 1 40000) > firmware.bin
cp "$here/../bridge/tests/end_to_end/machine.json" machine.json
