#!/usr/bin/env bash
# Builds Tarnwick with its tests and runs the whole suite.
# Usage: scripts/test.sh [default|asan|linux-arm64|linux-armhf]
#   asan: AddressSanitizer + UndefinedBehaviorSanitizer.
#   linux-arm64, linux-armhf: the static binary and the unit tests cross-compiled, the unit tests
#   run under qemu; then the tests that start the program, built natively (preset
#   linux-<arch>-binary), run that binary under qemu.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

# runPreset NAME: configure, build and test one preset.
runPreset() {
  cmake --preset "$1" -DCMAKE_COMPILE_WARNING_AS_ERROR="${TARNWICK_WERROR:-OFF}" >/dev/null
  cmake --build --preset "$1"
  ctest --preset "$1" -j "$(nproc)"
}

case "$preset" in
  default|asan)
    bash scripts/install-deps.sh test
    runPreset "$preset"
    ;;
  linux-arm64|linux-armhf)
    bash scripts/install-deps.sh cross
    runPreset "$preset"
    runPreset "$preset-binary"
    ;;
  *) echo "usage: $0 [default|asan|linux-arm64|linux-armhf]" >&2; exit 2 ;;
esac
