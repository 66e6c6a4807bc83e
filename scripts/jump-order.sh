#!/usr/bin/env bash
# Writes cmake/jump-order.txt: the functions of the static release binary that a jump runs, the
# C library's start and the C++ runtime's among them, in the order in which the jump first runs
# them. The release build on x86-64 Linux lays its code out in this order, so that a jump runs
# through a few pages of code side by side instead of parts of sixty scattered over the binary.
# The jump is traced instruction by instruction (valgrind's lackey) on a scratch copy of the
# sample node, with an empty environment: first with its output redirected, then on a terminal
# (a pseudo-terminal from util-linux's script), whose functions come after the redirected jump's.
# Run it again after a change to what a jump runs; a stale list costs only time, never behaviour.
# Usage: scripts/jump-order.sh
set -euo pipefail
source "$(dirname "$0")/lib.sh"

bash "$root/scripts/install-deps.sh" all
# The release binary as the GNU linker lays it out, without the list: what the jump runs, and in
# which order, does not then depend on the list it is traced for (the C library's start, for
# one, resolves its functions in the order of their addresses).
build="$root/build/jump-order"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DTARNWICK_STATIC=ON -DTARNWICK_JUMP_ORDER=OFF >/dev/null
cmake --build "$build" --target tarnwick -j "$(buildJobs)" >/dev/null
binary="$build/tarnwick"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp -R "$root/sample/node1" "$scratch/node1"
cd "$scratch"
lackey=(valgrind --tool=lackey --trace-mem=yes)
env -i "${lackey[@]}" --log-file="$scratch/redirected.trace" "$binary" node1 files \
  </dev/null >/dev/null 2>&1 || fail "the redirected jump failed under valgrind"
env -i TERM=xterm-256color LC_ALL=C.UTF-8 script -qec \
  "${lackey[*]} --log-file=$scratch/terminal.trace $binary node1 files" /dev/null \
  </dev/null >/dev/null 2>&1 || fail "the jump on a terminal failed under valgrind"

# Every function symbol by address; each traced instruction belongs to the last one at or
# below it.
nm --defined-only "$binary" >"$scratch/symbols"
python3 - "$scratch/symbols" "$scratch/redirected.trace" "$scratch/terminal.trace" \
  >"$scratch/order" <<'EOF'
import bisect
import sys

functions = sorted(
    (int(address, 16), name)
    for address, kind, name in (line.split(maxsplit=2) for line in open(sys.argv[1]))
    if kind in "tTwW"
)
starts = [address for address, _ in functions]
seen = set()
for trace in sys.argv[2:]:
    for line in open(trace):
        if not line.startswith("I "):
            continue
        address = int(line.split()[1].split(",")[0], 16)
        index = bisect.bisect_right(starts, address) - 1
        if index < 0:
            continue
        name = functions[index][1].strip()
        if name not in seen:
            seen.add(name)
            print(name)
EOF
count="$(wc -l <"$scratch/order")"
[ "$count" -gt 100 ] || fail "only $count functions traced: the trace is not the jump's"
{
  echo "# The functions a jump runs, in the order it first runs them: the release build's code"
  echo "# layout on x86-64 Linux. Written by scripts/jump-order.sh; do not edit."
  cat "$scratch/order"
} >"$root/cmake/jump-order.txt"
echo "cmake/jump-order.txt: $count functions"
