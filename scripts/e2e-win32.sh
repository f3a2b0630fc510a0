#!/usr/bin/env bash
# The win32 build end to end under 32-bit Wine, headless: LumoBridge.exe and
# Writer.dll with the simulated NvtI2C.dll beside them flash the demo's image,
# then fail twice, then flash it again from a folder named "f€" (0x80 in the
# ANSI code page 1252: the narrow path Writer gets must still name it), then
# once more with LumoBridge.exe alone in a folder of its own, started from a
# folder that holds Writer.dll, the firmware and a library named NvtI2C.dll
# that must not be loaded: the simulated one lies in the prefix's system
# folder, which Windows searches before the folder a program is started from
# (the planted one is the module tests' FixtureModule.dll, which notes its
# loading in NvtI2C.dll.log beside itself). Each
# run's event lines must equal those in bridge/tests/end_to_end, and its exit
# code must hold all 32 bits (a Unix exit status keeps only the low 8). The
# same batch runs the win32 test of Writer's export table once, so that a
# decorated name fails here also where the win32 tests are not run.
#
# Where the kernel runs no 32-bit code, the i386 emulator is registered with
# binfmt_misc for this run only, and unregistered whatever happens. Emulated,
# a fresh prefix takes minutes and each 32-bit process about a minute, so the
# runs share one batch file under the 64-bit cmd, which runs natively and
# reports every exit code in full.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
bin="$repo/build/win32/bin"
expected="$repo/bridge/tests/end_to_end"
binfmt=/proc/sys/fs/binfmt_misc
emulator=/usr/bin/qemu-i386

# name | exit code | expected event lines | folder started from, with
# LumoBridge.exe from program\ (none: the run's folder, LumoBridge.exe beside
# Writer) | arguments. The batch file is read in the OEM code page, which
# lacks "€": that path comes in the environment.
runs=(
  "success|0|success||upgrade --firmware firmware.bin"
  "empty-image|2002|empty-image||upgrade --firmware empty.bin"
  "negative-index|7002|negative-index||upgrade --firmware firmware.bin --requested-index -1"
  "non-ascii-folder|0|success||upgrade --firmware \"%E2E_FIRMWARE_UNDER_EURO%\""
  "working-folder|0|success|started-here|upgrade --firmware firmware.bin"
)

skip() {
  echo "win32 end-to-end: skipped, $1"
  exit 0
}

runs32bit() { /usr/lib/wine/wine --version >/dev/null 2>&1; }

registered=""
work=""
prefix=""
cleanup() {
  if [ -n "$prefix" ]; then
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
  fi
  [ -z "$registered" ] || echo -1 > "$binfmt/qemu-i386" || echo "win32 end-to-end: could not unregister qemu-i386" >&2
  [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if ! runs32bit; then
  [ "$(id -u)" -eq 0 ] || skip "32-bit programs do not run here and registering an emulator needs root"
  [ -x "$emulator" ] || skip "32-bit programs do not run here and $emulator is missing"
  [ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null ||
    skip "32-bit programs do not run here and binfmt_misc cannot be mounted"
  # Someone else's entry is theirs to keep.
  [ ! -e "$binfmt/qemu-i386" ] || skip "32-bit programs do not run here, though an entry qemu-i386 exists"
  registered=yes
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$emulator"':F' \
    > "$binfmt/register" 2>/dev/null || { registered=""; skip "the i386 emulator cannot be registered"; }
  runs32bit || { echo "win32 end-to-end: 32-bit Wine does not start under $emulator" >&2; exit 1; }
  echo "win32 end-to-end: 32-bit programs run under $emulator for this run"
fi

# The modules statically link their runtimes; the simulated PC uses the
# compiler's runtime DLLs (see cmake/Suite.cmake), which go beside it.
work="$(mktemp -d /tmp/suite-e2e.XXXXXX)"
simulated=("$bin/NvtI2C.dll" "$bin/simpc.dll" "$bin/libgcc_s_dw2-1.dll" "$bin/libwinpthread-1.dll")
cp "$bin/LumoBridge.exe" "$bin/Writer.dll" "${simulated[@]}" "$bin/writer_export_names_tests.exe" "$work"
scripts/update-scenario.sh "$work"
: > "$work/empty.bin"
mkdir "$work/f€"
cp "$work/firmware.bin" "$work/f€/firmware.bin"
mkdir "$work/program" "$work/started-here"
cp "$bin/LumoBridge.exe" "$work/program"
scripts/update-scenario.sh "$work/started-here"
cp "$bin/Writer.dll" "$work/started-here"
cp "$bin/FixtureModule.dll" "$work/started-here/NvtI2C.dll"
{
  printf '@echo off\r\n'
  for run in "${runs[@]}"; do
    IFS='|' read -r name _ _ folder arguments <<< "$run"
    if [ -z "$folder" ]; then
      printf 'LumoBridge.exe %s >%s.out\r\n>%s.code echo %%ERRORLEVEL%%\r\n' "$arguments" "$name" "$name"
    else
      printf 'pushd %s\r\n..\\program\\LumoBridge.exe %s >..\\%s.out\r\n>..\\%s.code echo %%ERRORLEVEL%%\r\npopd\r\n' \
        "$folder" "$arguments" "$name" "$name"
    fi
  done
  printf 'writer_export_names_tests.exe >export-names.out 2>&1\r\n>export-names.code echo %%ERRORLEVEL%%\r\n'
} > "$work/runs.cmd"

prefix="$(mktemp -d /tmp/suite-wine32.XXXXXX)"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 SIMPC_MACHINE=machine.json
export E2E_FIRMWARE_UNDER_EURO='f€\firmware.bin'
started=$SECONDS
scripts/wine-prefix
# The 32-bit system folder: SysWOW64 in a 64-bit prefix.
system="$prefix/drive_c/windows/syswow64"
[ -d "$system" ] || system="$prefix/drive_c/windows/system32"
cp "${simulated[@]}" "$system"
echo "win32 end-to-end: prefix ready in $((SECONDS - started)) s"
started=$SECONDS
(cd "$work" && timeout 25m /usr/lib/wine/wine64 cmd /c runs.cmd) || true
echo "win32 end-to-end: ${#runs[@]} runs and the export table in $((SECONDS - started)) s"

failed=0
for run in "${runs[@]}"; do
  IFS='|' read -r name code lines folder arguments <<< "$run"
  got="$(tr -d '\r\n' 2>/dev/null < "$work/$name.code" || echo none)"
  problems=()
  [ "$got" = "$code" ] || problems+=("exit code $got, expected $code")
  cmp -s "$work/$name.out" "$expected/$lines.jsonl" || problems+=("event lines differ from $lines.jsonl")
  if [ "$lines" = success ] && ! scripts/update-scenario.sh --check "$work/$folder"; then
    problems+=("the simulated flash does not hold the image")
  fi
  if [ -n "$folder" ] && [ -e "$work/$folder/NvtI2C.dll.log" ]; then
    problems+=("the NvtI2C.dll in $folder was loaded")
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    echo "win32 end-to-end: ok   $name: LumoBridge.exe $arguments: exit code $got"
  else
    failed=1
    echo "win32 end-to-end: FAIL $name: LumoBridge.exe $arguments: $(IFS=';'; echo "${problems[*]}")" >&2
    diff "$expected/$lines.jsonl" "$work/$name.out" | head -20 >&2 || true
  fi
done
got="$(tr -d '\r\n' 2>/dev/null < "$work/export-names.code" || echo none)"
if [ "$got" = 0 ] && grep -q '^\[  PASSED  \] 1 test' "$work/export-names.out"; then
  echo "win32 end-to-end: ok   writer_export_names_tests.exe: Writer's export table"
else
  failed=1
  echo "win32 end-to-end: FAIL writer_export_names_tests.exe: exit code $got" >&2
  tail -30 "$work/export-names.out" >&2 || true
fi
exit "$failed"
