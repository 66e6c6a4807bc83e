#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tarnwick need, only those missing.
# Usage: scripts/install-deps.sh [build|test|fuzz|all]   (default: test)
set -euo pipefail

need=(cmake ninja-build g++ pkg-config)
case "${1:-test}" in
  build) ;;
  test) need+=(libgtest-dev libvterm-dev strace) ;;
  fuzz) need+=(clang libclang-rt-14-dev libvterm-dev) ;;
  all) need+=(libgtest-dev libvterm-dev libbenchmark-dev clang libclang-rt-14-dev strace time
              python3 dpkg-dev lintian man-db file) ;;
  *) echo "usage: $0 [build|test|fuzz|all]" >&2; exit 2 ;;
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
