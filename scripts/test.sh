#!/usr/bin/env bash
# Builds Tarnwick with its tests and runs the whole suite.
# Usage: scripts/test.sh [default|asan|linux-arm64|linux-armhf|windows]
#   asan: AddressSanitizer + UndefinedBehaviorSanitizer.
#   linux-arm64, linux-armhf: the static binary and the unit tests cross-compiled, the unit tests
#   run under qemu; then the native tests that start the program (the default build's, test
#   preset linux-<arch>-binary) run that binary under qemu.
#   windows: tarnwick.exe and the unit tests cross-compiled with MinGW-w64, run under wine in a
#   private prefix (scripts/wine-env.sh); then the default build's end-to-end tests of
#   tarnwick.exe (test preset windows-binary) run it under wine beside the Linux build.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

# buildPreset NAME: configure and build one preset.
buildPreset() {
  cmake --preset "$1" -DCMAKE_COMPILE_WARNING_AS_ERROR="${TARNWICK_WERROR:-OFF}" >/dev/null
  cmake --build --preset "$1"
}

# runPreset NAME [WRAPPER...]: configure, build and test one preset, ctest started by WRAPPER.
runPreset() {
  local name="$1"
  shift
  buildPreset "$name"
  "$@" ctest --preset "$name" -j "$(nproc)"
}

# runTestsOfDefaultBuild TESTPRESET [WRAPPER...]: the default build's tests, run as the test
# preset says (another binary under test, a label), ctest started by WRAPPER.
runTestsOfDefaultBuild() {
  local name="$1"
  shift
  buildPreset default
  "$@" ctest --preset "$name" -j "$(nproc)"
}

case "$preset" in
  default|asan)
    bash scripts/install-deps.sh test
    runPreset "$preset"
    ;;
  linux-arm64|linux-armhf)
    bash scripts/install-deps.sh cross
    runPreset "$preset"
    runTestsOfDefaultBuild "$preset-binary"
    ;;
  windows)
    bash scripts/install-deps.sh windows
    runPreset windows bash scripts/wine-env.sh
    runTestsOfDefaultBuild windows-binary bash scripts/wine-env.sh
    ;;
  *) echo "usage: $0 [default|asan|linux-arm64|linux-armhf|windows]" >&2; exit 2 ;;
esac
