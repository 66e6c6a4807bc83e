#!/usr/bin/env bash
# Builds Tarnwick with its tests and runs the whole suite.
# Usage: scripts/test.sh [default|asan|linux-arm64|linux-armhf|windows]
#   asan: AddressSanitizer + UndefinedBehaviorSanitizer.
#   linux-arm64, linux-armhf: the static binary and the unit tests cross-compiled, the unit tests
#   run under qemu; then the tests that start the program, built natively (preset
#   linux-<arch>-binary), run that binary under qemu.
#   windows: tarnwick.exe and the unit tests cross-compiled with MinGW-w64, run under wine
#   (scripts/wine-env.sh); then the end-to-end tests, built natively (preset windows-binary),
#   run tarnwick.exe under wine beside the Linux build.
# TARNWICK_JOBS caps the jobs of the build and of CTest (default: one per processor).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$root"
preset="${1:-default}"

# runPreset NAME [WRAPPER...]: configure, build and test one preset, ctest started by WRAPPER.
runPreset() {
  local name="$1"
  shift
  configurePreset "$name"
  cmake --build --preset "$name" -j "$(buildJobs)"
  "$@" ctest --preset "$name" -j "$(buildJobs)"
}

case "$preset" in
  default|asan)
    bash scripts/install-deps.sh test
    runPreset "$preset"
    ;;
  linux-arm64|linux-armhf)
    bash scripts/install-deps.sh cross
    runPreset "$preset"
    # The tests that start the program: a native build of them, run against the ARM binary.
    runPreset "$preset-binary"
    ;;
  windows)
    bash scripts/install-deps.sh windows
    runPreset windows bash scripts/wine-env.sh
    # The tests that start the program: a native build of them, run against tarnwick.exe.
    runPreset windows-binary bash scripts/wine-env.sh
    ;;
  *) echo "usage: $0 [default|asan|linux-arm64|linux-armhf|windows]" >&2; exit 2 ;;
esac
