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

scripts/update-scenario.sh "$work"
export SIMPC_MACHINE=machine.json

echo "== LumoBridge.exe upgrade --firmware firmware.bin"
status=0
(cd "$work" && "$bin/LumoBridge.exe" upgrade --firmware firmware.bin) || status=$?
echo "exit code: $status"
if [ "$status" -eq 0 ] && scripts/update-scenario.sh --check "$work"; then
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
