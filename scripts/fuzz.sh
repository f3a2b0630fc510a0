#!/usr/bin/env bash
# Builds the fuzz targets (the linux-fuzz preset: clang, libFuzzer, the
# sanitizers) and runs each for a bounded time from its seed corpus.
#   fuzz.sh [SECONDS] [TARGET...]   30 seconds each unless told otherwise;
#                                   every target in fuzz/corpus unless named
# The targets run side by side, no more at once than there are cores. What
# libFuzzer finds new grows a working corpus in build/linux-fuzz/fuzzing/corpus
# (the seeds stay as they are), so a longer run by hand goes on from there. A
# crash, a hang or a broken check leaves its input in
# build/linux-fuzz/fuzzing/findings/TARGET and fails the run with the report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=30
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for folder in fuzz/corpus/*/; do targets+=("$(basename "$folder")"); done
fi

scripts/setup.sh
cmake --preset linux-fuzz >/dev/null
started=$SECONDS
cmake --build --preset linux-fuzz -j "$(nproc)"
echo "== linux-fuzz: built in $((SECONDS - started)) s"

build="$PWD/build/linux-fuzz"
seeds="$PWD/fuzz/corpus"
work="$build/fuzzing"
mkdir -p "$work"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:print_stacktrace=1"
# Reports name functions and lines when a symbolizer is at hand.
symbolizer="$(command -v llvm-symbolizer || true)"
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$symbolizer}"

# Inputs longer than libFuzzer's default (4096 bytes, or the largest seed):
# a config.json nested thousands of levels deep is some 16 KB.
max_len() {
  case "$1" in
    displaykit_config_fuzz) echo 65536 ;;
    *) echo 0 ;;  # libFuzzer's default
  esac
}

run() {
  local target="$1"
  mkdir -p "$work/corpus/$target" "$work/findings/$target"
  # Standard output and error of the code under test are noise here; the
  # fuzzer's own lines and the sanitizers' reports still reach the log.
  # The working folder takes what the code leaves in its current folder.
  if (cd "$work" && "$build/bin/$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" \
      -timeout=20 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/findings/$target/" \
      "$work/corpus/$target" "$seeds/$target" \
      >"$work/$target.log" 2>&1); then
    echo ok >"$work/$target.status"
  else
    echo failed >"$work/$target.status"
  fi
}

echo "== fuzzing ${targets[*]} for ${seconds} s each"
for target in "${targets[@]}"; do
  [ -x "$build/bin/$target" ] || { echo "no fuzz target $target" >&2; exit 1; }
  rm -f "$work/$target.status"
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  run "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")"
  if [ "$(cat "$work/$target.status" 2>/dev/null)" = ok ]; then
    echo "$target: ${runs:-?} inputs, nothing found"
  else
    failed=1
    echo "$target: FAILED (input kept in $work/findings/$target)"
    tail -n 60 "$work/$target.log"
  fi
done
exit "$failed"
