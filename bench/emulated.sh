#!/usr/bin/env bash
# The arm64 jump against the floor (bench/floor.c built for arm64), both run under
# qemu-aarch64-static, side by side. Emulated times say nothing about a real ARM board, so the
# row gives the ratio; the median is only for scale.
# Usage: bench/emulated.sh [--quick]   Prints one row of bench/run.sh's table on standard output;
# the build and the progress go to standard error.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:-}" in
  "") runs=100 samples=15 ;;
  --quick) runs=3 samples=3 ;;
  *) echo "usage: bench/emulated.sh [--quick]" >&2; exit 2 ;;
esac

fail() { echo "bench/emulated.sh: $*" >&2; exit 1; }

bash "$root/scripts/install-deps.sh" cross >&2
(cd "$root" && cmake --preset linux-arm64 >/dev/null &&
  cmake --build --preset linux-arm64 --target tarnwick >/dev/null) >&2
tarnwick="$root/build/linux-arm64/tarnwick"
emulator="$(command -v qemu-aarch64-static)" || fail "qemu-aarch64-static is missing"
out="$root/build/bench/arm64"
mkdir -p "$out"
aarch64-linux-gnu-gcc -O2 -static -Wall -Wextra -o "$out/floor" "$root/bench/floor.c"
cc="$(sed -n 's/^CMAKE_C_COMPILER:[A-Z]*=//p' "$root/build/release/CMakeCache.txt" 2>/dev/null)"
"${cc:-cc}" -O2 -Wall -Wextra -o "$out/runner" "$root/bench/runner.c"

base="$out"
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm)" = tmpfs ]; then
  base=/dev/shm
fi
scratch="$(mktemp -d "$base/tarnwick-bench-arm64.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir -p NODE1/NWORK
# The sample node's record (main menu); each run rewrites its menu code to the files menu.
cp "$root/sample/node1/NWORK/DOORS.TMP" NODE1/NWORK/DOORS.TMP
for program in "$tarnwick NODE1 FILES" "$out/floor NODE1"; do
  cp "$root/sample/node1/NWORK/DOORS.TMP" NODE1/NWORK/DOORS.TMP
  # shellcheck disable=SC2086
  "$emulator" $program </dev/null >/dev/null || fail "'$program' failed under the emulator"
  [ "$(od -A n -t x1 -j 28 -N 1 NODE1/NWORK/DOORS.TMP | tr -d ' ')" = 05 ] ||
    fail "'$program' did not make the jump under the emulator"
done

echo "Timing the arm64 build under qemu: $samples samples of $runs runs ..." >&2
"$out/runner" "$runs" "$samples" \
  tarnwick "$emulator" "$tarnwick" NODE1 FILES ::: \
  floor "$emulator" "$out/floor" NODE1 >"$out/times.txt"

awk '
  $1 == "median" && $2 == "tarnwick" { median = $3 }
  $1 == "ratio" && $2 == "tarnwick" && $3 == "floor" { ratio = $4 }
  END {
    if (median == "" || ratio == "") { exit 1 }
    printf "| arm64 build under qemu-aarch64-static: the jump against the arm64 floor, both emulated"
    printf " | %.2f ms | %.2f x floor | none (emulated) |  |\n", median / 1e6, ratio
  }' "$out/times.txt" || fail "no median or ratio in $out/times.txt"
