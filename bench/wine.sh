#!/usr/bin/env bash
# tarnwick.exe's jump against the Windows floor (bench/floor_windows.c, cross-built with the same
# Win32 file calls only), both run under wine in one private prefix, side by side. Times under
# wine say nothing about Windows itself, so the row gives the ratio; the median is only for scale.
# Usage: bench/wine.sh [--quick]   Prints one row of bench/run.sh's table on standard output;
# the build and the progress go to standard error.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:-}" in
  "") runs=20 samples=9 ;;
  --quick) runs=3 samples=3 ;;
  *) echo "usage: bench/wine.sh [--quick]" >&2; exit 2 ;;
esac

fail() { echo "bench/wine.sh: $*" >&2; exit 1; }

# Everything below runs inside one wine set-up (prefix and server), made once.
if [ -z "${TARNWICK_BENCH_WINE:-}" ]; then
  bash "$root/scripts/install-deps.sh" windows >&2
  TARNWICK_BENCH_WINE=1 exec bash "$root/scripts/wine-env.sh" bash "$0" "$@"
fi

(cd "$root" && cmake --preset windows >/dev/null &&
  cmake --build --preset windows --target tarnwick >/dev/null) >&2
tarnwick="$root/build/windows/tarnwick.exe"
emulator="$(command -v wine)" || fail "wine is missing"
out="$root/build/bench/windows"
mkdir -p "$out"
x86_64-w64-mingw32-gcc-posix -O2 -static -Wall -Wextra -o "$out/floor.exe" "$root/bench/floor_windows.c"
cc="$(sed -n 's/^CMAKE_C_COMPILER:[A-Z]*=//p' "$root/build/release/CMakeCache.txt" 2>/dev/null || true)"
"${cc:-cc}" -O2 -Wall -Wextra -o "$out/runner" "$root/bench/runner.c"

scratch="$(mktemp -d "$out/tarnwick-bench-wine.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir -p NODE1/NWORK
for program in "$tarnwick NODE1 FILES" "$out/floor.exe NODE1"; do
  cp "$root/sample/node1/NWORK/DOORS.TMP" NODE1/NWORK/DOORS.TMP
  # shellcheck disable=SC2086
  "$emulator" $program </dev/null >/dev/null || fail "'$program' failed under wine"
  [ "$(od -A n -t x1 -j 28 -N 1 NODE1/NWORK/DOORS.TMP | tr -d ' ')" = 05 ] ||
    fail "'$program' did not make the jump under wine"
done

echo "Timing tarnwick.exe under wine: $samples samples of $runs runs ..." >&2
"$out/runner" "$runs" "$samples" \
  tarnwick "$emulator" "$tarnwick" NODE1 FILES ::: \
  floor "$emulator" "$out/floor.exe" NODE1 >"$out/times.txt"

awk '
  $1 == "median" && $2 == "tarnwick" { median = $3 }
  $1 == "ratio" && $2 == "tarnwick" && $3 == "floor" { ratio = $4 }
  END {
    if (median == "" || ratio == "") { exit 1 }
    printf "| tarnwick.exe under wine: the jump against the Windows floor .exe, both under wine"
    printf " | %.2f ms | %.2f x floor | none (emulated) |  |\n", median / 1e6, ratio
  }' "$out/times.txt" || fail "no median or ratio in $out/times.txt"
