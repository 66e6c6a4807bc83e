#!/usr/bin/env bash
# Times the realistic jump (an absolute lower-case node path three directories deep, output to
# /dev/null, input /dev/null) of the static release binaries of several commits, each against
# the floor on the same path as a pair timed alone, pinned to one core, the two taking turns in
# an order drawn at random each round (bench/runner.c); every binary written to disk the same
# way, in 4 KiB pieces. Prints each binary's ratio to the floor, its spread over the repeats, and
# its system calls, beside the noise: the first commit's binary against a second copy of itself.
# This is how each change's share of the jump's cost is measured; bench/run.sh --against COMMIT
# times an older build against this one with the full benchmark's node.
# Usage: bench/compare.sh [-r REPEATS] [-n ROUNDS] COMMIT...
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh" # root, fail, onTmpfs, placeBinary, buildCommit
repeats=3 rounds=3000
while getopts "r:n:" option; do
  case "$option" in
    r) repeats="$OPTARG" ;;
    n) rounds="$OPTARG" ;;
    *) echo "usage: bench/compare.sh [-r REPEATS] [-n ROUNDS] COMMIT..." >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: bench/compare.sh [-r REPEATS] [-n ROUNDS] COMMIT..." >&2; exit 2; }

scratch="$(mktemp -d)"
trap 'git -C "$root" worktree remove --force "$scratch/tree" 2>/dev/null || true; rm -rf "$scratch"' EXIT
cc="${CC:-cc}"
"$cc" -O2 -static -Wall -Wextra -o "$scratch/floor.built" "$root/bench/floor.c"
"$cc" -O2 -Wall -Wextra -o "$scratch/runner" "$root/bench/runner.c"
placeBinary "$scratch/floor.built" "$scratch/floor"

# Each commit's release binary, built from a work tree of that commit.
labels=()
for commit in "$@"; do
  label="$(buildCommit "$commit" "$scratch/tree" "$scratch/build-$commit")"
  placeBinary "$scratch/build-$commit/tarnwick" "$scratch/tarnwick-$label"
  labels+=("$label")
done
placeBinary "$scratch/tarnwick-${labels[0]}" "$scratch/twin"

# The node as a host keeps it, below a tmpfs when there is one.
base="$scratch"
if onTmpfs /dev/shm; then base="$(mktemp -d /dev/shm/tarnwick-compare-XXXXXX)"; fi
node="$base/srv/bbs/node1"
mkdir -p "$node/NWORK"
head -c 512 /dev/zero >"$node/NWORK/DOORS.TMP"
for label in "${labels[@]}"; do
  "$scratch/runner" -r "$repeats" "$rounds" "$label" "$scratch/tarnwick-$label" "$node" files ::: \
    floor "$scratch/floor" "$node" </dev/null >"$scratch/times-$label.txt"
done
"$scratch/runner" -r "$repeats" "$rounds" "${labels[0]}" "$scratch/tarnwick-${labels[0]}" \
  "$node" files ::: twin "$scratch/twin" "$node" files </dev/null >"$scratch/times-twin.txt"

printf '| commit | wall ratio to the floor (range) | CPU ratio (range) | system calls |\n'
printf '| --- | --- | --- | --- |\n'
# ratioRow FILE A B NAME CALLS: the row of A's ratio to B.
ratioRow() {
  awk -v a="$2" -v b="$3" -v name="$4" -v calls="$5" '$1 == "ratio" && $2 == a && $3 == b {
    printf "| %s | %.3f (%.3f-%.3f) | %.3f (%.3f-%.3f) | %s |\n", name, $4, $5, $6, $7, $8, $9, calls
  }' "$1"
}
ratioRow "$scratch/times-twin.txt" "${labels[0]}" twin "noise: ${labels[0]} against a copy of itself" ""
for label in "${labels[@]}"; do
  calls="$(strace -f -c -o "$scratch/count.txt" "$scratch/tarnwick-$label" "$node" files \
    </dev/null >/dev/null && awk '$NF == "total" { print $4 }' "$scratch/count.txt")"
  ratioRow "$scratch/times-$label.txt" "$label" floor "$label" "$calls"
done
[ "$base" = "$scratch" ] || rm -rf "$base"
