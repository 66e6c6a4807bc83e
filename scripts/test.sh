#!/usr/bin/env bash
# Builds Tarnwick with its tests and runs the whole suite.
# Usage: scripts/test.sh [default|asan]   (asan: AddressSanitizer + UndefinedBehaviorSanitizer)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

bash scripts/install-deps.sh test
cmake --preset "$preset" -DCMAKE_COMPILE_WARNING_AS_ERROR="${TARNWICK_WERROR:-OFF}" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
