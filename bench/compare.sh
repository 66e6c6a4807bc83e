#!/usr/bin/env bash
# Times the realistic jump (an absolute lower-case node path three directories deep, output to
# /dev/null, input /dev/null) of the static release binaries of several commits, side by side
# with the floor on the same path, each run pinned to one core and the programs taking turns run
# by run (bench/runner.c); prints each binary's ratio to the floor, its spread over the repeats,
# and its system calls. This is how each change's share of the jump's cost is measured.
# Usage: bench/compare.sh [-r REPEATS] [-n ROUNDS] COMMIT...
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh" # root, fail, onTmpfs
repeats=5 rounds=2000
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
"$cc" -O2 -static -Wall -Wextra -o "$scratch/floor" "$root/bench/floor.c"
"$cc" -O2 -Wall -Wextra -o "$scratch/runner" "$root/bench/runner.c"

# Each commit's release binary, built from a work tree of that commit.
git -C "$root" worktree add -q --detach "$scratch/tree" HEAD
groups=()
labels=()
for commit in "$@"; do
  # Resolved here, since HEAD in the scratch work tree is that tree's own.
  hash="$(git -C "$root" rev-parse --verify "$commit^{commit}")" || fail "no commit $commit"
  label="${hash:0:7}"
  git -C "$scratch/tree" checkout -q --detach "$hash"
  cmake -S "$scratch/tree" -B "$scratch/build-$label" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DTARNWICK_STATIC=ON >/dev/null
  cmake --build "$scratch/build-$label" --target tarnwick >/dev/null ||
    fail "commit $commit does not build"
  cp "$scratch/build-$label/tarnwick" "$scratch/tarnwick-$label"
  labels+=("$label")
done

# The node as a host keeps it, below a tmpfs when there is one.
base="$scratch"
if onTmpfs /dev/shm; then base="$(mktemp -d /dev/shm/tarnwick-compare-XXXXXX)"; fi
node="$base/srv/bbs/node1"
mkdir -p "$node/NWORK"
head -c 512 /dev/zero >"$node/NWORK/DOORS.TMP"
groups+=(floor "$scratch/floor" "$node")
for label in "${labels[@]}"; do
  groups+=(::: "$label" "$scratch/tarnwick-$label" "$node" files)
done
"$scratch/runner" -r "$repeats" "$rounds" "${groups[@]}" </dev/null >"$scratch/times.txt"

printf '| commit | wall ratio to the floor (range) | CPU ratio (range) | system calls |\n'
printf '| --- | --- | --- | --- |\n'
for label in "${labels[@]}"; do
  calls="$(strace -f -c -o "$scratch/count.txt" "$scratch/tarnwick-$label" "$node" files \
    </dev/null >/dev/null && awk '$NF == "total" { print $4 }' "$scratch/count.txt")"
  awk -v a="$label" -v calls="$calls" '$1 == "ratio" && $2 == a && $3 == "floor" {
    printf "| %s | %.3f (%.3f-%.3f) | %.3f (%.3f-%.3f) | %s |\n", a, $4, $5, $6, $7, $8, $9, calls
  }' "$scratch/times.txt"
done
[ "$base" = "$scratch" ] || rm -rf "$base"
