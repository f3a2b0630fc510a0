#!/usr/bin/env bash
# One firmware update on a simulated PC, for the demo and the Windows run.
#   update-scenario.sh DIR          writes DIR/firmware.bin, a 192 KiB BIN image
#                                   (past the first 64 KiB, where page addressing
#                                   changes), and DIR/machine.json, a machine whose
#                                   scaler sits behind NVIDIA graphics with its
#                                   flash kept in DIR/flash.bin
#   update-scenario.sh --check DIR  succeeds when the flash holds the image
# The description names its flash file relative to DIR: runs start in DIR,
# with SIMPC_MACHINE=machine.json.
set -euo pipefail
if [ "$1" = --check ]; then
  cd "$2"
  exec cmp -s -n "$(stat -c %s firmware.bin)" firmware.bin flash.bin
fi
cd "$1"
head -c 196608 <(seq 1 40000) > firmware.bin
cat > machine.json <<'JSON'
{
  "clock": { "mode": "virtual" },
  "nvt_scaler": {
    "links": [ { "platform": "NVIDIA" } ],
    "flash": { "jedec_id": "EF 40 15", "file": "flash.bin" }
  },
  "displays": { "adapters": [
    { "description": "NVIDIA GeForce RTX 3060", "device_id": "PCI\\VEN_10DE&DEV_2504",
      "outputs": [ { "monitors": [
        { "device_id": "MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001", "name": "QLM 27 Pro",
          "signal": { "width": 2560, "height": 1440, "refresh": 144 },
          "edid": "00 FF FF FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 3C 22 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 97 E2 00 A0 A0 A0 29 50 00 00 00 00 00 00 00 00 00 00 00 00 00 FF 00 51 4C 4D 32 37 50 2D 30 30 30 31 32 33 00 00 00 FC 00 51 4C 4D 20 32 37 20 50 72 6F 0A 20 20 00 00 00 FD 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00" } ] } ] } ] }
}
JSON
