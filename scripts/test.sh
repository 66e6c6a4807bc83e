#!/usr/bin/env bash
# Builds Tarnwick with its tests and runs the whole suite.
# Usage: scripts/test.sh [default|asan|windows]
#   asan: AddressSanitizer + UndefinedBehaviorSanitizer.
#   windows: tarnwick.exe and the portable unit tests cross-compiled with MinGW-w64, the tests run
#   under wine in a private prefix (scripts/wine-env.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

case "$preset" in
  default|asan) bash scripts/install-deps.sh test ;;
  windows) bash scripts/install-deps.sh windows ;;
  *) echo "usage: $0 [default|asan|windows]" >&2; exit 2 ;;
esac
cmake --preset "$preset" -DCMAKE_COMPILE_WARNING_AS_ERROR="${TARNWICK_WERROR:-OFF}" >/dev/null
cmake --build --preset "$preset"
if [ "$preset" = windows ]; then
  bash scripts/wine-env.sh ctest --preset "$preset" -j "$(nproc)"
else
  ctest --preset "$preset" -j "$(nproc)"
fi
