#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer, preset
# fuzz) and runs each from its committed seed corpus for a bounded time. The targets run side by
# side, each on a core of its own: as many at once as TARNWICK_JOBS allows (default: one per
# processor), so that each gets its whole time on a core.
# Usage: scripts/fuzz.sh [seconds per target]   (default 60)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$root"
seconds="${1:-60}"

bash scripts/install-deps.sh fuzz
build="$root/build/fuzz"
configurePreset fuzz
targets=(fuzz_command_line fuzz_dos_path fuzz_screen)
cmake --build --preset fuzz -j "$(buildJobs)" --target "${targets[@]}"

# fuzzTarget TARGET: runs TARGET for its time from its corpus. New inputs go to the scratch
# corpus under build/, so the checkout stays clean. The paths are absolute because the node-path
# target works in a directory of its own.
fuzzTarget() {
  local target="$1" corpus="$root/fuzz/corpus/${1#fuzz_}" work="$build/corpus/${1#fuzz_}"
  mkdir -p "$work" "$build/artifacts"
  echo "== $target: ${seconds}s from $corpus"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 "$work" "$corpus"
}

jobLogs="$build/logs"
jobSlots="$(buildJobs)"
for target in "${targets[@]}"; do
  startJob "$target" fuzzTarget "$target"
done
waitJobs
