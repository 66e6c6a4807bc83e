#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tarnwick need, only those missing.
# Usage: scripts/install-deps.sh [build|test|fuzz|windows|all]   (default: test)
set -euo pipefail

need=(cmake ninja-build g++ pkg-config)
case "${1:-test}" in
  build) ;;
  test) need+=(libgtest-dev libvterm-dev screen strace) ;;
  fuzz) need+=(clang libclang-rt-14-dev libvterm-dev) ;;
  # The Windows build: MinGW-w64 with the posix thread model, GoogleTest's sources, wine to run
  # the tests and util-linux's script for the console tests' pseudo-terminal.
  windows) need+=(g++-mingw-w64-x86-64-posix googletest wine wine64 bsdutils) ;;
  all) need+=(libgtest-dev libvterm-dev screen libbenchmark-dev clang libclang-rt-14-dev strace time
              python3 dpkg-dev lintian man-db file g++-mingw-w64-x86-64-posix googletest wine wine64
              bsdutils) ;;
  *) echo "usage: $0 [build|test|fuzz|windows|all]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq </dev/null
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
