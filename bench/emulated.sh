#!/usr/bin/env bash
# The arm64 jump against the floor (bench/floor.c built for arm64), both run under
# qemu-aarch64-static, taking turns run by run on one core. Emulated times say nothing about a
# real ARM board, so the row gives the ratio; the median is only for scale.
# Usage: bench/emulated.sh [--quick]   Prints one row of bench/run.sh's table on standard output;
# the build and the progress go to standard error.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:-}" in
  "") rounds=300 repeats=5 ;;
  --quick) rounds=1 repeats=3 ;;
  *) echo "usage: bench/emulated.sh [--quick]" >&2; exit 2 ;;
esac

source "$root/scripts/lib.sh" # fail, cacheValue, onTmpfs, configurePreset, buildJobs

bash "$root/scripts/install-deps.sh" cross >&2
(cd "$root" && configurePreset linux-arm64 &&
  cmake --build --preset linux-arm64 --target tarnwick -j "$(buildJobs)" >/dev/null) >&2
tarnwick="$root/build/linux-arm64/tarnwick"
emulator="$(command -v qemu-aarch64-static)" || fail "qemu-aarch64-static is missing"
out="$root/build/bench/arm64"
mkdir -p "$out"
aarch64-linux-gnu-gcc -O2 -static -Wall -Wextra -o "$out/floor" "$root/bench/floor.c"
cc="$(cacheValue "$root/build/release" CMAKE_C_COMPILER)"
"${cc:-cc}" -O2 -Wall -Wextra -o "$out/runner" "$root/bench/runner.c"

base="$out"
if onTmpfs /dev/shm; then
  base=/dev/shm
fi
scratch="$(mktemp -d "$base/tarnwick-bench-arm64.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir -p NODE1/NWORK
floor="$out/floor"
# shellcheck source=bench/emulated_jump.sh
. "$root/bench/emulated_jump.sh"
timeEmulatedJump "qemu" \
  "arm64 build under qemu-aarch64-static: the jump against the arm64 floor, both emulated"
