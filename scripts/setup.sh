#!/usr/bin/env bash
# Installs the Debian packages the suite needs: with no argument what the
# Linux build, its tests and the demo need; with "windows" also the Windows
# tool chain, Wine and the i386 emulator of the Windows tests. Idempotent:
# returns at once when all are present.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config ccache
  clang-16 libclang-rt-16-dev llvm
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libspdlog-dev libfmt-dev libeasyloggingpp-dev
  openjdk-17-jdk-headless
)
case "${1:-}" in
  "") ;;
  windows)
    packages+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64-x86-64
      binutils-mingw-w64-i686 wine wine64 wine32:i386 qemu-user) ;;
  *) echo "usage: $0 [windows]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [[ " ${missing[*]} " == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
echo "installing with apt-get${sudo:+, through sudo}: ${missing[*]}"
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
