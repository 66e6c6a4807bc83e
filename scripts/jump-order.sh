#!/usr/bin/env bash
# Writes cmake/jump-order.txt: the functions of the static release binary that a jump runs, the
# C library's start and the C++ runtime's among them, in the order in which the jump first runs
# them. The release build on x86-64 Linux lays its code out in this order, so that a jump runs
# through a few pages of code side by side instead of parts of sixty scattered over the binary.
# The jump is traced instruction by instruction (valgrind's lackey) on a scratch copy of the
# sample node, with an empty environment: first with its output redirected, then on a terminal
# (the benchmark runner's pseudo-terminal), whose functions come after the redirected jump's.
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
valgrind="$(command -v valgrind)" || fail "no valgrind"
lackey=("$valgrind" --tool=lackey --trace-mem=yes)
# traceFailed TRACE WHAT: says that WHAT failed under valgrind, with the end of its log.
traceFailed() { fail "$2 failed under valgrind: $(tail -n 5 "$1" 2>/dev/null)"; }
env -i "${lackey[@]}" --log-file="$scratch/redirected.trace" "$binary" node1 files \
  </dev/null >/dev/null 2>&1 || traceFailed "$scratch/redirected.trace" "the redirected jump"
# On a terminal as the benchmark's: the runner's pseudo-terminal of 80 x 25, which answers the
# cursor position query at once, and a UTF-8 locale; the node at the main menu again.
cc -O2 -o "$scratch/runner" "$root/bench/runner.c"
setMenuCode "$scratch/node1/NWORK/DOORS.TMP" 4
env -i TERM=xterm-256color LC_ALL=C.UTF-8 "$scratch/runner" -r 1 1 -t terminal \
  "${lackey[@]}" --log-file="$scratch/terminal.trace" "$binary" node1 files </dev/null >/dev/null ||
  traceFailed "$scratch/terminal.trace" "the jump on a terminal"

# Every function symbol with its address and size; each traced instruction belongs to the
# function whose bytes hold it (code outside every function, such as the linker's stubs, to none).
nm --defined-only -S "$binary" >"$scratch/symbols"
python3 - "$scratch/symbols" "$scratch/redirected.trace" "$scratch/terminal.trace" \
  >"$scratch/order" <<'EOF'
import bisect
import sys

functions = []
for line in open(sys.argv[1]):
    fields = line.split(maxsplit=3)
    if len(fields) == 4 and fields[2] in "tTwW":
        functions.append((int(fields[0], 16), int(fields[1], 16), fields[3].strip()))
functions.sort()
starts = [start for start, _, _ in functions]
seen = set()
for trace in sys.argv[2:]:
    for line in open(trace):
        if not line.startswith("I "):
            continue
        address = int(line.split()[1].split(",")[0], 16)
        index = bisect.bisect_right(starts, address) - 1
        if index < 0:
            continue
        start, size, name = functions[index]
        if address < start + size and name not in seen:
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
