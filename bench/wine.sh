#!/usr/bin/env bash
# tarnwick.exe's jump against the Windows floor (bench/floor_windows.c, cross-built with the same
# Win32 file calls only), both run under wine in one private prefix, taking turns run by run, the
# runs pinned to one core (the wine server is not). Times under wine say nothing about Windows
# itself, so the row gives the ratio; the median is only for scale.
# Usage: bench/wine.sh [--quick]   Prints one row of bench/run.sh's table on standard output;
# the build and the progress go to standard error.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:-}" in
  "") rounds=36 repeats=5 ;;
  --quick) rounds=1 repeats=3 ;;
  *) echo "usage: bench/wine.sh [--quick]" >&2; exit 2 ;;
esac

source "$root/scripts/lib.sh" # fail, cacheValue, configurePreset, buildJobs

# Everything below runs inside one wine set-up (prefix and server), made once.
if [ -z "${TARNWICK_BENCH_WINE:-}" ]; then
  bash "$root/scripts/install-deps.sh" windows >&2
  TARNWICK_BENCH_WINE=1 exec bash "$root/scripts/wine-env.sh" bash "$0" "$@"
fi

(cd "$root" && configurePreset windows &&
  cmake --build --preset windows --target tarnwick -j "$(buildJobs)" >/dev/null) >&2
tarnwick="$root/build/windows/tarnwick.exe"
emulator="$(command -v wine)" || fail "wine is missing"
out="$root/build/bench/windows"
mkdir -p "$out"
x86_64-w64-mingw32-gcc-posix -O2 -static -Wall -Wextra -o "$out/floor.exe" "$root/bench/floor_windows.c"
cc="$(cacheValue "$root/build/release" CMAKE_C_COMPILER)"
"${cc:-cc}" -O2 -Wall -Wextra -o "$out/runner" "$root/bench/runner.c"

scratch="$(mktemp -d "$out/tarnwick-bench-wine.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir -p NODE1/NWORK
floor="$out/floor.exe"
# shellcheck source=bench/emulated_jump.sh
. "$root/bench/emulated_jump.sh"
timeEmulatedJump "wine" \
  "tarnwick.exe under wine: the jump against the Windows floor .exe, both under wine"
