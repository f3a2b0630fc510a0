#!/usr/bin/env bash
# The main job on a simulated PC: a firmware update of a simulated monitor
# through LumoBridge, then the monitor list through DisplayKit.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" >/dev/null
bin="$PWD/build/linux/bin"
work="$(mktemp -d /tmp/suite-demo.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# A 192 KiB BIN image (past the first 64 KiB, where page addressing changes),
# and a machine whose scaler sits behind NVIDIA graphics with its flash kept
# in a file, so the result can be checked from outside.
seq 1 40000 > "$work/numbers.txt"
head -c 196608 "$work/numbers.txt" > "$work/firmware.bin"
cat > "$work/machine.json" <<JSON
{
  "clock": { "mode": "virtual" },
  "nvt_scaler": {
    "links": [ { "platform": "NVIDIA" } ],
    "flash": { "jedec_id": "EF 40 15", "file": "$work/flash.bin" }
  },
  "displays": { "adapters": [
    { "description": "NVIDIA GeForce RTX 3060", "device_id": "PCI\\\\VEN_10DE&DEV_2504",
      "outputs": [ { "monitors": [
        { "device_id": "MONITOR\\\\QLM2701\\\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\\\0001", "name": "QLM 27 Pro",
          "signal": { "width": 2560, "height": 1440, "refresh": 144 } } ] } ] } ] }
}
JSON
export SIMPC_MACHINE="$work/machine.json"

echo "== LumoBridge.exe upgrade --firmware firmware.bin"
status=0
(cd "$bin" && ./LumoBridge.exe upgrade --firmware "$work/firmware.bin") || status=$?
echo "exit code: $status"
if [ "$status" -eq 0 ] && cmp -s -n 196608 "$work/firmware.bin" "$work/flash.bin"; then
  echo "the simulated flash holds the image"
else
  echo "the update failed or the flash does not hold the image" >&2
  exit 1
fi

echo "== DisplayKit monitor list"
# DisplayKit logs in the Chinese ANSI code page (936), as on the Windows it is
# made for; the log lines are turned into UTF-8 for this terminal, the list
# (UTF-8 JSON) is shown as it is.
(cd "$work" && "$bin/ListMonitors.exe") | while IFS= read -r line; do
  case "$line" in
    "["* | "{"*) printf '%s\n' "$line" ;;
    *) printf '%s\n' "$line" | iconv -f GB18030 -t UTF-8 ;;
  esac
done
