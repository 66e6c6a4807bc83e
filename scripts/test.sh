#!/usr/bin/env bash
# Builds Tarnwick with its tests and runs the whole suite.
# Usage: scripts/test.sh [default|asan|linux-arm64|linux-armhf|windows] [PART]
#   asan: AddressSanitizer + UndefinedBehaviorSanitizer.
#   linux-arm64, linux-armhf: the static binary and the unit tests cross-compiled, the unit tests
#   run under qemu; then the native tests that start the program (the default build's, test
#   preset linux-<arch>-binary) run that binary under qemu.
#   windows: tarnwick.exe and the unit tests cross-compiled with MinGW-w64, run under wine
#   (scripts/wine-env.sh); then the default build's end-to-end tests of tarnwick.exe (test
#   preset windows-binary) run it under wine beside the Linux build.
#   PART, for those three: units (the cross-built tests only), binary (the default build's tests
#   of the cross-built program only, the default build built first), binary-as-built (the same on
#   the default build as it stands, for a caller that has built it: CI, once its default job is
#   done), or both (the default).
# TARNWICK_JOBS caps the jobs of the build and of CTest (default: one per processor).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$root"
preset="${1:-default}"
part="${2:-both}"

# runPreset NAME [WRAPPER...]: configure, build and test one preset, ctest started by WRAPPER.
runPreset() {
  local name="$1"
  shift
  configurePreset "$name"
  cmake --build --preset "$name" -j "$(buildJobs)"
  "$@" ctest --preset "$name" -j "$(buildJobs)"
}

# runTestsOfDefaultBuild TESTPRESET [WRAPPER...]: the default build's tests, run as the test
# preset says (another binary under test, a label), ctest started by WRAPPER.
runTestsOfDefaultBuild() {
  local name="$1"
  shift
  if [ "$part" != binary-as-built ]; then
    configurePreset default
    cmake --build --preset default -j "$(buildJobs)"
  fi
  "$@" ctest --preset "$name" -j "$(buildJobs)"
}

case "$preset" in
  default|asan)
    bash scripts/install-deps.sh test
    runPreset "$preset"
    ;;
  linux-arm64|linux-armhf)
    bash scripts/install-deps.sh cross
    [[ "$part" = binary* ]] || runPreset "$preset"
    # The tests that start the program: the default build's, run against the ARM binary.
    [ "$part" = units ] || runTestsOfDefaultBuild "$preset-binary"
    ;;
  windows)
    bash scripts/install-deps.sh windows
    [[ "$part" = binary* ]] || runPreset windows bash scripts/wine-env.sh
    # The tests that start the program: the default build's, run against tarnwick.exe.
    [ "$part" = units ] || runTestsOfDefaultBuild windows-binary bash scripts/wine-env.sh
    ;;
  *) echo "usage: $0 [default|asan|linux-arm64|linux-armhf|windows] [units|binary|binary-as-built|both]" >&2; exit 2 ;;
esac
