#!/usr/bin/env bash
# Builds the Windows modules (win64 and win32, mingw-w64) and runs their tests
# under Wine, headless, in a fresh prefix; then checks what the two builds
# install, and runs the win32 build end to end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows
export LANG=C.UTF-8
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="$(mktemp -d /tmp/suite-wine.XXXXXX)"
  # The fresh prefix goes with the run, its wineserver first.
  trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
fi
export WINEPREFIX
scripts/wine-prefix

# Some kernels run no 32-bit code; there the win32 tests can only be built.
runs32bit() { /usr/lib/wine/wine --version >/dev/null 2>&1; }

for preset in win64 win32; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  started=$SECONDS
  cmake --build --preset "$preset" -j "$(nproc)"
  echo "== $preset: built in $((SECONDS - started)) s"
  if [ "$preset" = win32 ] && ! runs32bit; then
    echo "win32: built; its tests are not run, because this machine cannot execute 32-bit programs," \
      "but for the import checks, which only read the built files"
    ctest --test-dir build/win32/bridge/tests/imports --output-on-failure
    continue
  fi
  started=$SECONDS
  ctest --preset "$preset" -j 4
  # What a run leaves deeper than MAX_PATH must not fail the next run in the
  # same build: the tests that make such folders run once more (IspFront's
  # are in the 64-bit build alone).
  if [ "$preset" = win64 ]; then
    for test in 'Exports\.ALongCurrentFolderIsPutBack' 'ScratchFolder\.RemovesWhatAnEarlierRunLeftDeeperThanMaxPath'; do
      ctest --preset "$preset" --no-tests=error -R "^$test\$"
    done
  fi
  echo "== $preset: tested in $((SECONDS - started)) s"
done
/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true

echo "== install"
# The 64-bit objdump reads the 32-bit modules too.
cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -P cmake/check_install.cmake

# Only after the win32 tests were decided: the emulator that the end-to-end
# run may register serves that run alone.
echo "== win32 end to end"
scripts/e2e-win32.sh
