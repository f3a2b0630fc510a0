#!/usr/bin/env bash
# scripts/wine-run runs a program once more only when the Wine loader died of
# a fault of its own after a run that passed, to its end; the second run's
# outcome is the one that counts. A program's own crash, an exit status that
# merely looks like a signal's, a failed run and a cut one are never run
# again. Each row: what the probe writes, how its first run ends, the status
# wine-run gives, how many runs, whether wine-run says it runs it again.
set -euo pipefail
wine_run="$1"
probe="$2"
# The loader the probe ends leaves no core behind.
ulimit -c 0
rows=(
  "passed signal 0 2 yes"
  "failed signal 139 1 no"
  "cut signal 139 1 no"
  "passed fault 5 1 no"
  "passed status139 139 1 no"
)
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
for row in "${rows[@]}"; do
  read -r output end want_status want_runs want_note <<< "$row"
  count="$scratch/$output-$end.count"
  status=0
  "$wine_run" "$probe" "Z:$count" "$output" "$end" >"$scratch/out" 2>"$scratch/err" || status=$?
  runs="$(wc -l < "$count")"
  note=no
  ! grep -q "passed, then the Wine loader was killed by SIGSEGV; run again" "$scratch/err" || note=yes
  if [ "$status" != "$want_status" ] || [ "$runs" != "$want_runs" ] || [ "$note" != "$want_note" ]; then
    echo "FAILED $output/$end: status $status (want $want_status), runs $runs (want $want_runs), note $note (want $want_note)"
    sed 's/^/  stderr: /' "$scratch/err"
    failures=$((failures + 1))
  else
    echo "ok $output/$end: status $status, runs $runs, note $note"
  fi
  # The output is that of one run, whichever.
  if [ "$(grep -c '^\[ RUN      \] Probe.Case$' "$scratch/out")" -gt 1 ]; then
    echo "FAILED $output/$end: the output holds more than one run"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
