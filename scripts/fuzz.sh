#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# each from its committed seed corpus for a bounded time.
# Usage: scripts/fuzz.sh [seconds per target]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

bash scripts/install-deps.sh fuzz
build="$PWD/build/fuzz"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARNWICK_FUZZ=ON \
  -DTARNWICK_STATIC=OFF -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR="${TARNWICK_WERROR:-OFF}" >/dev/null
targets=(fuzz_command_line fuzz_dos_path fuzz_screen)
cmake --build "$build" --target "${targets[@]}"

for target in "${targets[@]}"; do
  corpus="$PWD/fuzz/corpus/${target#fuzz_}"
  work="$build/corpus/${target#fuzz_}"
  mkdir -p "$work" "$build/artifacts"
  echo "== $target: ${seconds}s from $corpus"
  # New inputs go to the scratch corpus under build/, so the checkout stays clean. The paths are
  # absolute because the node-path target works in a directory of its own.
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 "$work" "$corpus"
done
