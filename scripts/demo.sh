#!/usr/bin/env bash
# The main job on a simulated PC: a firmware update of a simulated monitor
# through LumoBridge, then the monitor list through DisplayKit.
set -euo pipefail
cd "$(dirname "$0")/.."
step() { printf '== %s\n' "$*"; }

step "Checking the Debian packages the Linux build needs (what is missing is installed with apt-get)"
scripts/setup.sh
step "Building the Linux build in build/linux (from nothing, a minute or more)"
cmake --preset linux >/dev/null
kept="$PWD/build/linux/demo"
mkdir -p "$kept"
if [ -t 1 ]; then
  # Ninja keeps its progress on one line of a terminal.
  cmake --build --preset linux -j "$(nproc)"
elif ! cmake --build --preset linux -j "$(nproc)" >"$kept/build.log" 2>&1; then
  tail -n 40 "$kept/build.log" >&2
  echo "the build failed; its whole output is in $kept/build.log" >&2
  exit 1
fi
bin="$PWD/build/linux/bin"
work="$(mktemp -d /tmp/suite-demo.XXXXXX)"
trap 'rm -rf "$work"' EXIT

scripts/update-scenario.sh "$work"
export SIMPC_MACHINE=machine.json

events="$kept/lumobridge-events.jsonl"
step "Flashing a 192 KiB image into the simulated monitor: LumoBridge.exe upgrade --firmware firmware.bin"
echo "(every line LumoBridge prints is kept in $events)"
terminal=0
[ -t 1 ] && terminal=1
set +e
(cd "$work" && "$bin/LumoBridge.exe" upgrade --firmware firmware.bin) |
  tee "$events" | awk -v terminal="$terminal" -f scripts/demo-events.awk
codes=("${PIPESTATUS[@]}")
set -e
status=${codes[0]}
if [ "${codes[1]}" -ne 0 ] || [ "${codes[2]}" -ne 0 ]; then
  echo "keeping or showing LumoBridge's lines failed" >&2
  exit 1
fi
echo "exit code: $status"
if [ "$status" -eq 0 ] && scripts/update-scenario.sh --check "$work"; then
  echo "the simulated flash holds the image"
else
  echo "the update failed or the flash does not hold the image" >&2
  exit 1
fi

step "Listing the monitors through DisplayKit (ListMonitors.exe)"
# DisplayKit logs in the Chinese ANSI code page (936), as on the Windows it is
# made for; the log lines are turned into UTF-8 for this terminal, the list
# (UTF-8 JSON) is shown as it is.
(cd "$work" && "$bin/ListMonitors.exe") | while IFS= read -r line; do
  case "$line" in
    "["* | "{"*) printf '%s\n' "$line" ;;
    *) printf '%s\n' "$line" | iconv -f GB18030 -t UTF-8 ;;
  esac
done
