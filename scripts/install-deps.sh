#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tarnwick need, only those missing.
# Usage: scripts/install-deps.sh [build|test|fuzz|cross|windows|lint|all]   (default: test)
#   cross: the arm64 and armhf cross compilers, qemu's user-mode emulators and GoogleTest's
#   sources, to build and test those binaries on this machine.
#   windows: MinGW-w64 with the posix thread model, GoogleTest's sources, wine to run the
#   tests, util-linux's script for the console tests' pseudo-terminal, zip for the release.
#   lint: clang-format, clang-tidy and shellcheck, and what the native and Windows builds need
#   to be configured, whose compile databases clang-tidy reads.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

need=(cmake ninja-build g++ pkg-config lld)
# googletest: GoogleTest's sources, which the cross builds compile; the native test build of
# the cross-built binary needs the native test packages too. qemu-user-static registers no
# binfmt handler here, but on a machine with systemd its package does so at boot.
cross=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user-static googletest libgtest-dev
       libvterm-dev)
# The native suite: GoogleTest, libvterm for the screen tests, GNU screen, strace; zsh and fish
# to run their completion of tarnwick as bash runs its own; systemd for systemd-analyze, which
# checks the example unit and timer.
test=(libgtest-dev libvterm-dev screen strace zsh fish systemd)
# The Windows build and its tests; the tests that start tarnwick.exe are built natively.
windows=(g++-mingw-w64-x86-64-posix googletest wine wine64 bsdutils zip libgtest-dev libvterm-dev)
lint=(clang-format clang-tidy shellcheck g++-mingw-w64-x86-64-posix googletest libgtest-dev
      libvterm-dev)
case "${1:-test}" in
  build) ;;
  test) need+=("${test[@]}") ;;
  fuzz) need+=(clang libclang-rt-14-dev libvterm-dev) ;;
  cross) need+=("${cross[@]}") ;;
  windows) need+=("${windows[@]}") ;;
  lint) need+=("${lint[@]}") ;;
  all) need+=("${test[@]}" clang libclang-rt-14-dev time valgrind
              python3 dpkg-dev lintian man-db file "${cross[@]}" "${windows[@]}" "${lint[@]}") ;;
  *) echo "usage: $0 [build|test|fuzz|cross|windows|lint|all]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
asRoot apt-get update -qq </dev/null
asRoot apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
