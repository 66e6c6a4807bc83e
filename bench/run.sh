#!/usr/bin/env bash
# Benchmarks the redirected jump against its floor (the bare file system calls), the shell and
# Python scripts a sysop would write instead, and /bin/true; times the realistic jump, on an
# absolute lower-case node path as hosts give it, and the same jump on a terminal, against the
# floor on the same path; counts the system calls, the directory reads and the program's own
# instructions, measures the peak memory and times the case-blind name lookup in large
# directories. Each pair of programs is timed alone, both pinned to one core, taking turns in an
# order drawn at random each round; each ratio is the median of repeats, shown with their range,
# beside the ratio of two identical binaries timed the same way (the noise). Every binary timed
# is written to disk the same way, in 4 KiB pieces.
# Usage: bench/run.sh [--quick] [--against COMMIT]...
#   --quick    tiny counts, to check that the benchmark works
#   --against  also times COMMIT's static release build (built in a scratch work tree) against
#              this one in the same run: the redirected jumps and the jump on a terminal; the
#              targets against an older build hold against the first COMMIT given
# Exits 0 whether or not the targets are met; non-zero only when the benchmark itself breaks.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
# rounds: per repeat, each program of a pair runs once a round; slowRounds for the scripts and
# /bin/true, lookupRounds for the lookups; repeats for all three.
quick=0 rounds=3000 slowRounds=100 lookupRounds=30 repeats=5
against=()
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 rounds=5 slowRounds=1 lookupRounds=1 repeats=3 ;;
    --against) [ $# -ge 2 ] || { echo "usage: bench/run.sh [--quick] [--against COMMIT]..." >&2; exit 2; }
      against+=("$2"); shift ;;
    *) echo "usage: bench/run.sh [--quick] [--against COMMIT]..." >&2; exit 2 ;;
  esac
  shift
done

source "$root/scripts/lib.sh" # fail, cacheValue, onTmpfs, placeBinary, buildCommit, configurePreset, buildJobs

# ---- build: the static release binary, the floor and the timing driver ----------------------
bash "$root/scripts/install-deps.sh" all
(cd "$root" && configurePreset release &&
  cmake --build --preset release --target tarnwick -j "$(buildJobs)" >/dev/null)
out="$root/build/bench"
bin="$out/bin"
rm -rf "$bin"
mkdir -p "$bin"
cc="$(cacheValue "$root/build/release" CMAKE_C_COMPILER)"
[ -n "$cc" ] || fail "no C compiler in build/release/CMakeCache.txt"
"$cc" -O2 -static -Wall -Wextra -o "$out/floor.built" "$root/bench/floor.c"
# Beside the floor: every system call that the jump makes, alone (bench/floor.c -DEVERY_CALL);
# and the floor and the calls laid out as the release binary is, the C library's start in the
# jump's order (lld, cmake/jump-order.txt): how much of the layout's gain any program would get,
# and what the program around its calls costs when both are laid out alike.
"$cc" -O2 -static -Wall -Wextra -DEVERY_CALL -o "$out/calls.built" "$root/bench/floor.c"
laidOut=(-ffunction-sections -fuse-ld=lld "-Wl,--symbol-ordering-file=$root/cmake/jump-order.txt"
  "-Wl,--no-warn-symbol-ordering")
"$cc" -O2 -static -Wall -Wextra "${laidOut[@]}" -o "$out/floor-laid-out.built" "$root/bench/floor.c"
"$cc" -O2 -static -Wall -Wextra -DEVERY_CALL "${laidOut[@]}" -o "$out/calls-laid-out.built" \
  "$root/bench/floor.c"
"$cc" -O2 -Wall -Wextra -o "$out/runner" "$root/bench/runner.c"
cxx="$(cacheValue "$root/build/release" CMAKE_CXX_COMPILER)"
[ -n "$cxx" ] || fail "no C++ compiler in build/release/CMakeCache.txt"
"$cxx" -O2 -static -Wall -Wextra -o "$out/startup.built" "$root/bench/startup.cpp"
# Every binary timed is placed the same way, from its source here; the twin is a second file of
# the jump's own bytes. Where a binary's pages land in memory moves its time by up to a point, so
# every binary is placed afresh before each repeat, and the median of the repeats holds no one
# placement's luck.
cp "$root/build/release/tarnwick" "$out/tarnwick.built"
sources=(tarnwick:tarnwick.built twin:tarnwick.built floor:floor.built startup:startup.built
  calls:calls.built floor-laid-out:floor-laid-out.built calls-laid-out:calls-laid-out.built)
placeBinaries() {
  local entry
  for entry in "${sources[@]}"; do
    placeBinary "$out/${entry#*:}" "$bin/${entry%%:*}"
  done
}
placeBinaries
tarnwick="$bin/tarnwick"
# The older builds to time beside this one, each built from a scratch work tree of its commit.
olderLabels=()
if [ ${#against[@]} -gt 0 ]; then
  trees="$(mktemp -d)"
  trap 'git -C "$root" worktree remove --force "$trees/tree" 2>/dev/null || true; rm -rf "$trees"' EXIT
  for commit in "${against[@]}"; do
    label="$(buildCommit "$commit" "$trees/tree" "$trees/build-$commit")"
    cp "$trees/build-$commit/tarnwick" "$out/tarnwick-$label.built"
    sources+=("tarnwick-$label:tarnwick-$label.built")
    olderLabels+=("$label")
  done
  git -C "$root" worktree remove --force "$trees/tree"
  rm -rf "$trees"
  trap - EXIT
  placeBinaries
fi
# The system's Python, not a version manager's wrapper script that would be timed with it.
python=/usr/bin/python3
[ -x "$python" ] || python="$(command -v python3)" || fail "python3 is missing"
linkage="$(file -b "$tarnwick" | grep -o 'statically linked\|dynamically linked' || echo '?')"

# ---- the scratch node: tmpfs when there is one, since fdatasync on a disk makes runs noisy ------
if onTmpfs /dev/shm; then
  base=/dev/shm
  where="tmpfs (/dev/shm)"
else
  base="$out"
  where="$(stat -f -c %T "$out") under build/bench (no tmpfs at /dev/shm: fdatasync hits the disk)"
fi
# Not mktemp: its names mix letter cases, and the realistic node's path must be lower case as a
# whole, as typed. A hex name is; mkdir fails rather than share a directory that exists.
scratch="$base/tarnwick-bench-$(od -A n -N 8 -t x1 /dev/urandom | tr -d ' \n')"
mkdir -m 700 "$scratch" || fail "cannot create the scratch directory $scratch"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

# A 1000-byte DOORS.TMP: record 1 of the sample node (menu code 4, the main menu), then filler.
head -c 1000 /dev/zero | tr '\0' R >record.start
dd if="$root/sample/node1/NWORK/DOORS.TMP" of=record.start bs=256 count=1 conv=notrunc status=none
setMenuCode record.start 4
cp record.start record.files
setMenuCode record.files 5
mkdir -p NODE1/NWORK
cp record.start NODE1/NWORK/DOORS.TMP

# checkJump RECORD COMMAND...: COMMAND must jump RECORD from the main menu to the files menu,
# touching no other byte, and exit 0.
checkJump() {
  local record="$1"
  shift
  setMenuCode "$record" 4
  "$@" </dev/null >"$out/check.out" 2>&1 || fail "'$*' failed: $(head -c 300 "$out/check.out")"
  cmp -s "$record" record.files ||
    fail "'$*' did not make the jump (bytes 28-29: $(menuCodeBytes "$record"))"
}
checkJump NODE1/NWORK/DOORS.TMP "$tarnwick" NODE1 FILES
checkJump NODE1/NWORK/DOORS.TMP "$bin/floor" NODE1
checkJump NODE1/NWORK/DOORS.TMP /bin/sh "$root/bench/jump.sh" NODE1 FILES
checkJump NODE1/NWORK/DOORS.TMP "$python" "$root/bench/jump.py" NODE1 FILES

# ---- the realistic node: an absolute, lower-case path three directories deep --------------------
# Hosts call the program as `tarnwick /srv/bbs/node1 files`: here <scratch>/srv/bbs/node1, every
# directory on the way of ordinary size (a few dozen entries: other services, the sibling nodes,
# the host's files) and NWORK holding DOORS.TMP beside a handful of other host files.
node="$scratch/srv/bbs/node1"
nwork="$node/NWORK"
mkdir -p "$nwork"
(cd "$scratch/srv" && mkdir $(seq -f 'service%02.0f' 1 23) && touch $(seq -f 'notes%02.0f.txt' 1 8))
(cd "$scratch/srv/bbs" && for n in $(seq 2 24); do mkdir -p "node$n/NWORK"; done &&
  touch bbs.cfg users.dat $(seq -f 'text%02.0f.ans' 1 8))
(cd "$node" && touch DOOR.SYS DORINFO1.DEF $(seq -f 'FILE%02.0f.DAT' 1 28))
(cd "$nwork" && touch CHAIN.TXT DOOR.SYS MSGTMP NODE.DAT USERON.DAT)
cp record.start "$nwork/DOORS.TMP"
case "$node" in
  *[A-Z]*) realisticNote=" (**not all lower case here**: the scratch is under build/bench)" ;;
  *) realisticNote="" ;;
esac
checkJump "$nwork/DOORS.TMP" "$tarnwick" "$node" files
checkJump "$nwork/DOORS.TMP" "$bin/floor" "$node"
checkJump "$nwork/DOORS.TMP" "$bin/twin" "$node" files
checkJump "$nwork/DOORS.TMP" "$bin/calls" "$node"
checkJump "$nwork/DOORS.TMP" "$bin/floor-laid-out" "$node"
checkJump "$nwork/DOORS.TMP" "$bin/calls-laid-out" "$node"
for label in "${olderLabels[@]}"; do
  checkJump "$nwork/DOORS.TMP" "$bin/tarnwick-$label" "$node" files
done

# The jump on a terminal: standard input and output a pseudo-terminal that the runner reads
# as a terminal would, answering the cursor position query at once; a terminal type and a UTF-8
# locale as on a sysop's screen.
onTerminal=(-t -e TERM=xterm-256color -e LC_ALL=C.UTF-8)
setMenuCode "$nwork/DOORS.TMP" 4
"$out/runner" -r 1 1 "${onTerminal[@]}" terminal "$tarnwick" "$node" files >"$out/check.out" ||
  fail "the jump on a terminal failed: $(head -c 300 "$out/check.out")"
cmp -s "$nwork/DOORS.TMP" record.files || fail "the jump on a terminal did not make the jump"
awk '$1 == "terminal" && $2 == "terminal" && $4 > 0 { seen = 1 } END { exit !seen }' \
  "$out/check.out" || fail "the jump on a terminal drew nothing on it"

# groupOf LABEL: sets group to the runner's arguments for the program labelled LABEL; an older
# build's jumps are labelled realistic@HASH, relative@HASH and terminal@HASH.
groupOf() {
  local build="$tarnwick" name="$1"
  case "$1" in
    *@*) build="$bin/tarnwick-${1#*@}" name="${1%@*}" ;;
  esac
  case "$name" in
    relative) group=("$1" "$build" NODE1 FILES) ;;
    realistic) group=("$1" "$build" "$node" files) ;;
    terminal) group=("${onTerminal[@]}" "$1" "$build" "$node" files) ;;
    twin) group=(twin "$bin/twin" "$node" files) ;;
    floor) group=(floor "$bin/floor" NODE1) ;;
    floor-absolute) group=(floor-absolute "$bin/floor" "$node") ;;
    floor-terminal) group=("${onTerminal[@]}" floor-terminal "$bin/floor" "$node") ;;
    calls) group=(calls "$bin/calls" "$node") ;;
    floor-laid-out) group=(floor-laid-out "$bin/floor-laid-out" "$node") ;;
    calls-laid-out) group=(calls-laid-out "$bin/calls-laid-out" "$node") ;;
    true) group=(true /bin/true) ;;
    startup) group=(startup "$bin/startup") ;;
    jump.sh) group=(jump.sh /bin/sh "$root/bench/jump.sh" NODE1 FILES) ;;
    jump.py) group=(jump.py "$python" "$root/bench/jump.py" NODE1 FILES) ;;
    exact*) group=("$1" "$tarnwick" "BIG${1#exact}/NODE1" FILES) ;;
    other*) group=("$1" "$tarnwick" "BIG${1#other}/NODE2" FILES) ;;
    *) fail "no program labelled $1" ;;
  esac
}
# pairFile A B: the runner's lines of the pair A, B.
pairFile() { echo "$out/pair-$1-$2.txt"; }
# timePair ROUNDS A B: A and B timed as a pair, alone: each once a round, in an order drawn at
# random each round, every binary placed afresh before each of the $repeats repeats. The
# repeats' lines are then merged as the runner gives them for several repeats: per program the
# median of its repeats' median runs, per pair the median of the repeats' ratios and their range.
timePair() {
  local rounds="$1" first second repeat
  groupOf "$2"
  first=("${group[@]}")
  groupOf "$3"
  second=("${group[@]}")
  rm -f "$(pairFile "$2" "$3")".*
  for repeat in $(seq "$repeats"); do
    placeBinaries
    "$out/runner" -r 1 "$rounds" "${first[@]}" ::: "${second[@]}" </dev/null \
      >"$(pairFile "$2" "$3").$repeat" || fail "timing $2 against $3 failed"
  done
  awk '
    function middle(list, count,    i, j, t, v) {
      split(list, v, " ")
      for (i = 1; i <= count; i++) {
        for (j = i + 1; j <= count; j++) { if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t } }
      }
      return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
    }
    function lowest(list,    i, v, n, m) {
      n = split(list, v, " "); m = v[1]; for (i = 2; i <= n; i++) { if (v[i] < m) { m = v[i] } }
      return m
    }
    function highest(list,    i, v, n, m) {
      n = split(list, v, " "); m = v[1]; for (i = 2; i <= n; i++) { if (v[i] > m) { m = v[i] } }
      return m
    }
    $1 == "core" { core = $2 }
    $1 == "median" { wall[$2] = wall[$2] " " $3; cpu[$2] = cpu[$2] " " $4; runs[$2]++ }
    $1 == "ratio" {
      key = $2 " " $3; rw[key] = rw[key] " " $4; rc[key] = rc[key] " " $7; ratios[key]++
    }
    $1 == "terminal" { terminal[$2] = $3 " " $4 }
    END {
      print "core", core
      for (label in runs) {
        print "median", label, middle(wall[label], runs[label]), middle(cpu[label], runs[label])
      }
      for (key in ratios) {
        n = ratios[key]
        print "ratio", key, middle(rw[key], n), lowest(rw[key]), highest(rw[key]),
          middle(rc[key], n), lowest(rc[key]), highest(rc[key])
      }
      for (label in terminal) { print "terminal", label, terminal[label] }
    }' "$(pairFile "$2" "$3")".* >"$(pairFile "$2" "$3")"
}

echo "Timing each pair alone: $repeats repeats of $rounds rounds ($slowRounds for the scripts" \
  "and /bin/true), node in $where ..." >&2
# The pairs of the jumps: each jump against its floor, against the other jumps, and the noise:
# the realistic jump against a second file of its own bytes.
fastPairs=(relative:floor realistic:floor-absolute terminal:floor-absolute
  terminal:floor-terminal terminal:realistic realistic:relative realistic:twin
  calls:floor-absolute realistic:calls floor-laid-out:floor-absolute realistic:calls-laid-out)
for label in "${olderLabels[@]}"; do
  fastPairs+=("realistic:realistic@$label" "relative:relative@$label" "terminal:terminal@$label")
done
for pair in "${fastPairs[@]}"; do
  timePair "$rounds" "${pair%%:*}" "${pair#*:}"
done
for label in true startup jump.sh jump.py; do
  timePair "$slowRounds" "$label" floor
done
timePair "$slowRounds" relative true

# ---- system calls and peak memory of one redirected jump --------------------------------------
strace -f -c -o "$out/strace-count-tarnwick.txt" "$tarnwick" NODE1 FILES </dev/null >/dev/null
strace -f -c -o "$out/strace-count-floor.txt" "$bin/floor" NODE1 </dev/null >/dev/null
strace -f -o "$out/strace-tarnwick.txt" "$tarnwick" NODE1 FILES </dev/null >/dev/null
strace -f -o "$out/strace-floor.txt" "$bin/floor" NODE1 </dev/null >/dev/null
strace -f -c -o "$out/strace-count-realistic.txt" "$tarnwick" "$node" files </dev/null >/dev/null
"$out/runner" -r 1 1 "${onTerminal[@]}" terminal \
  strace -f -c -o "$out/strace-count-terminal.txt" "$tarnwick" "$node" files >/dev/null ||
  fail "strace of the jump on a terminal failed"
totalCalls() { awk '$NF == "total" { print $4 }' "$1"; }
callsTarnwick="$(totalCalls "$out/strace-count-tarnwick.txt")"
callsFloor="$(totalCalls "$out/strace-count-floor.txt")"
callsRealistic="$(totalCalls "$out/strace-count-realistic.txt")"
callsTerminal="$(totalCalls "$out/strace-count-terminal.txt")"
if [ -z "$callsTarnwick" ] || [ -z "$callsFloor" ] || [ -z "$callsRealistic" ] ||
  [ -z "$callsTerminal" ]; then
  fail "no total in the strace -c output"
fi

# directoryReads NAME COMMAND...: per directory that COMMAND opens as one, a line
# "PATH<tab>openat<tab>getdents64<tab>close" with its calls of each; strace -y names the file
# behind every descriptor, so each read is put down to the directory it reads.
directoryReads() {
  local name="$1"
  shift
  strace -f -y -e trace=openat,getdents64,close -o "$out/strace-dirs-$name.txt" "$@" \
    </dev/null >/dev/null
  awk '
    function described(text) { sub(/^[^<]*</, "", text); sub(/>[^>]*$/, "", text); return text }
    /O_DIRECTORY/ && match($0, /= [0-9]+<.*>$/) {
      path = described(substr($0, RSTART)); isDir[path] = 1; opens[path]++
    }
    match($0, /getdents64\([0-9]+<[^>]*>/) {
      path = described(substr($0, RSTART, RLENGTH)); isDir[path] = 1; reads[path]++
    }
    match($0, /close\([0-9]+<[^>]*>\)/) { closes[described(substr($0, RSTART, RLENGTH))]++ }
    END {
      for (path in isDir) {
        printf "%s\t%d\t%d\t%d\n", path, opens[path], reads[path], closes[path]
      }
    }' "$out/strace-dirs-$name.txt" | sort
}
# A count of nothing must not come from a trace that names nothing: ls reading NWORK shows that
# the reads are seen, and the jump's own trace must name the record behind its descriptors.
directoryReads ls ls -A "$nwork" |
  awk -F'\t' -v dir="$nwork" '$1 == dir && $3 > 0 { seen = 1 } END { exit !seen }' ||
  fail "strace -y shows no read of NWORK by ls: the directory reads are not seen"
dirsRealistic="$(directoryReads realistic "$tarnwick" "$node" files)"
grep -q "openat(.*= [0-9]*<$nwork/DOORS.TMP>\$" "$out/strace-dirs-realistic.txt" ||
  fail "the realistic jump's trace names no open of $nwork/DOORS.TMP"
dirsTarnwick="$(directoryReads tarnwick "$tarnwick" NODE1 FILES)"
# The calls reading NWORK (openat, getdents64, close) and the getdents64 on any other directory.
nworkCalls="$(echo "$dirsRealistic" | awk -F'\t' -v dir="$nwork" '
  $1 == dir { o += $2; g += $3; c += $4 } END { printf "%d %d %d\n", o, g, c }')"
read -r nworkOpens nworkReads nworkCloses <<<"$nworkCalls"
otherReads="$(echo "$dirsRealistic" | awk -F'\t' -v dir="$nwork" '
  NF == 4 && $1 != dir { g += $3; if ($3 > 0) { n++ } } END { printf "%d %d\n", g, n }')"
read -r otherGetdents otherDirs <<<"$otherReads"
# For comparison: the relative upper-case jump without the calls of its directory reads.
tarnwickDirCalls="$(echo "$dirsTarnwick" |
  awk -F'\t' 'NF == 4 { n += $2 + $3 + $4 } END { print n + 0 }')"
callsBase=$((callsTarnwick - tarnwickDirCalls))
# extraCalls COUNTS OTHER: per call name, how many more calls COUNTS has than OTHER (strace -c).
extraCalls() {
  awk '
    FNR == 1 { file++ }
    $1 ~ /^[0-9.]+$/ && $NF != "total" { calls[file, $NF] = $4; names[$NF] = 1 }
    END {
      for (name in names) {
        extra = calls[1, name] - calls[2, name]
        if (extra != 0) { printf "%s %+d\n", name, extra }
      }
    }' "$1" "$2" | sort | paste -sd, | sed 's/,/, /g'
}
extraCallsTarnwick="$(extraCalls "$out/strace-count-tarnwick.txt" "$out/strace-count-floor.txt")"
extraCallsTerminal="$(extraCalls "$out/strace-count-terminal.txt" \
  "$out/strace-count-realistic.txt")"

peakRss() {
  /usr/bin/time -v -o "$out/time.txt" "$@" </dev/null >/dev/null
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$out/time.txt"
}
rssTarnwick="$(peakRss "$tarnwick" NODE1 FILES)"
rssFloor="$(peakRss "$bin/floor" NODE1)"

# ---- the case-blind lookup: node names only in other letter case in a crowded directory --------
# The node path is looked up as typed: BIGn/NODE1 exists as typed and must cost no scan of BIGn
# (NWORK is read all the same, to find DOORS.TMP); BIGn/NODE2 exists only as node2 and is found
# by scanning BIGn. Only the reads of BIGn itself are counted.
lookupSizes=(10000 100000)
for entries in "${lookupSizes[@]}"; do
  mkdir "BIG$entries"
  (cd "BIG$entries" && seq -f 'entry%06.0f' 1 "$((entries - 2))" | xargs touch)
  mkdir -p "BIG$entries/NODE1/NWORK" "BIG$entries/node2/nwork"
  cp record.start "BIG$entries/NODE1/NWORK/DOORS.TMP"
  cp record.start "BIG$entries/node2/nwork/doors.tmp"
  checkJump "BIG$entries/NODE1/NWORK/DOORS.TMP" "$tarnwick" "BIG$entries/NODE1" FILES
  checkJump "BIG$entries/node2/nwork/doors.tmp" "$tarnwick" "BIG$entries/NODE2" FILES
done
getdentsCalls() {
  strace -f -y -e trace=getdents64 -o "$out/strace-getdents.txt" "$tarnwick" "$1/$2" FILES \
    </dev/null >/dev/null
  grep -c "getdents64([0-9]*<[^>]*/$1>" "$out/strace-getdents.txt" || true
}
declare -A getdents
for entries in "${lookupSizes[@]}"; do
  getdents[exact$entries]="$(getdentsCalls "BIG$entries" NODE1)"
  getdents[other$entries]="$(getdentsCalls "BIG$entries" NODE2)"
done

echo "Timing the lookup: $repeats repeats of $lookupRounds rounds a pair ..." >&2
timePair "$lookupRounds" other10000 exact10000
timePair "$lookupRounds" exact100000 exact10000
timePair "$lookupRounds" other100000 exact100000

# ---- the program's own instructions: callgrind, with an empty environment -------------------
# Each variable of the environment costs the C library's start some hundreds of instructions, so
# both runs have none; the jump less the floor on the same path is the program's own.
instructions() {
  setMenuCode "$nwork/DOORS.TMP" 4
  env -i valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" "$@" </dev/null \
    2>&1 >/dev/null | awk '/Collected :/ { print $NF }'
}
if command -v valgrind >/dev/null; then
  instructionsJump="$(instructions "$tarnwick" "$node" files)"
  instructionsFloor="$(instructions "$bin/floor" "$node")"
  instructionsOwn=$((instructionsJump - instructionsFloor))
  instructionsOlder=()
  for label in "${olderLabels[@]}"; do
    instructionsOlder+=("$(($(instructions "$bin/tarnwick-$label" "$node" files) - instructionsFloor))")
  done
  # The 4 KiB pages of code a run goes through (valgrind's lackey, env -i; valgrind shows the
  # processor as Intel's, so the C library's start takes its Intel paths here).
  codePages() {
    setMenuCode "$nwork/DOORS.TMP" 4
    env -i valgrind --tool=lackey --trace-mem=yes --log-file="$out/lackey.trace" "$@" \
      </dev/null >/dev/null 2>&1
    awk '$1 == "I" { split($2, address, ","); pages[substr(address[1], 1, length(address[1]) - 3)] = 1 }
      END { print length(pages) }' "$out/lackey.trace"
  }
  pagesJump="$(codePages "$tarnwick" "$node" files)"
  pagesFloor="$(codePages "$bin/floor" "$node")"
  pagesFloorLaidOut="$(codePages "$bin/floor-laid-out" "$node")"
  pagesOlder=()
  for label in "${olderLabels[@]}"; do
    pagesOlder+=("$(codePages "$bin/tarnwick-$label" "$node" files)")
  done
fi

# ---- the report ---------------------------------------------------------------------------------
# From a pair's lines: a program's median wall or CPU time, the pair's ratio (the median of the
# repeats) and the ratio with the range of the repeats.
median() { awk -v label="$2" '$1 == "median" && $2 == label { print $3 }' "$1"; }
cpuMedian() { awk -v label="$2" '$1 == "median" && $2 == label { print $4 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" '$1 == "ratio" && $2 == a && $3 == b { print $4 }' "$(pairFile "$1" "$2")"; }
# ratioCell A B NAME [cpu]: "1.100 x NAME (1.090-1.110)", of wall times or of CPU times.
ratioCell() {
  awk -v a="$1" -v b="$2" -v name="$3" -v column="$([ "${4:-}" = cpu ] && echo 7 || echo 4)" '
    $1 == "ratio" && $2 == a && $3 == b {
      printf "%.3f x %s (%.3f-%.3f)", $column, name, $(column + 1), $(column + 2)
    }' "$(pairFile "$1" "$2")"
}
duration() {
  awk -v ns="$1" 'BEGIN {
    if (ns >= 1e6) { printf "%.2f ms", ns / 1e6 } else { printf "%.1f µs", ns / 1e3 } }'
}
times() { awk -v r="$1" 'BEGIN { printf "%.2f x", r }'; }
# verdict CONDITION [R]: pass or fail, CONDITION an awk expression in which r is R.
verdict() {
  if awk -v r="${2:-0}" "BEGIN { exit !($1) }"; then echo pass; else echo "**fail**"; fi
}
row() { local line="|" cell; for cell in "$@"; do line+=" $cell |"; done; echo "$line"; }
grouped() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }
# timedRow LABEL OTHER WHAT NAME [TARGET CONDITION]: from the pair LABEL, OTHER: LABEL's wall
# and CPU times and both its ratios to OTHER (called NAME); with TARGET, the verdict on
# CONDITION, in which r is the wall ratio. OTHER's own row: timedRow OTHER OTHER WHAT NAME FILE.
timedRow() {
  local label="$1" other="$2" what="$3" name="$4" target="${5:-}" condition="${6:-}"
  local file wallRatio cpuRatio="" result=""
  if [ "$other" = "$label" ]; then
    file="$target" target=""
    wallRatio="1.000 x $name"
  else
    file="$(pairFile "$label" "$other")"
    wallRatio="$(ratioCell "$label" "$other" "$name")"
    cpuRatio="$(ratioCell "$label" "$other" "$name" cpu)"
  fi
  if [ -n "$target" ]; then
    result="$(verdict "$condition" "$(ratio "$label" "$other")")"
  fi
  row "$what" "$(duration "$(median "$file" "$label")")" \
    "$(duration "$(cpuMedian "$file" "$label")")" "$wallRatio" "$cpuRatio" "$target" "$result"
}
# The noise beside each table: the realistic jump against a second file of its own bytes.
noiseRow() {
  row "noise: two identical binaries as a pair (the realistic jump against a second copy)" "" "" \
    "$(ratioCell realistic twin "its twin")" "$(ratioCell realistic twin "its twin" cpu)" "" ""
}

core="$(awk '$1 == "core" { print $2 }' "$(pairFile relative floor)")"
read -r terminalQueries terminalBytes <<<"$(awk '$1 == "terminal" && $2 == "terminal" {
  print $3, $4 }' "$(pairFile terminal floor-absolute)")"
# The directories that the realistic jump reads, the scratch written as <scratch>.
dirsShown="$(echo "$dirsRealistic" | awk -F'\t' -v scratch="$scratch" '
  NF == 4 {
    path = $1
    if (index(path, scratch) == 1) { path = "<scratch>" substr(path, length(scratch) + 1) }
    printf "- `%s`: openat %d, getdents64 %d, close %d\n", path, $2, $3, $4
  }')"
# The growth of the scan from 10,000 to 100,000 entries: the time that the other-case lookup
# adds to the exact one, each from its pair with the exact lookup of its size. Linear is about
# 10 x; a scan that is quadratic would be near 100 x.
growth="$(awk -v o1="$(median "$(pairFile other10000 exact10000)" other10000)" \
  -v e1="$(median "$(pairFile other10000 exact10000)" exact10000)" \
  -v o2="$(median "$(pairFile other100000 exact100000)" other100000)" \
  -v e2="$(median "$(pairFile other100000 exact100000)" exact100000)" \
  'BEGIN { d = o1 - e1; print (d > 0 ? (o2 - e2) / d : 0) }')"
quickFlag=()
[ "$quick" -eq 0 ] || quickFlag=(--quick)

{
  echo "## Tarnwick benchmark"
  echo
  echo "- $(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -srm), $(nproc) CPUs:" \
    "$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
  echo "- tarnwick: build/release, $linkage, $("$cc" --version | head -n 1);" \
    "floor: bench/floor.c, -O2 -static; $("$python" --version) ($python)"
  echo "- node directory: $where; the commands run there with the relative node path NODE1;"
  echo "  the realistic jump is given the absolute lower-case path <scratch>/srv/bbs/node1 as"
  echo "  typed$realisticNote, a few dozen entries in each directory on the way, NWORK of" \
    "$(find "$nwork" -mindepth 1 -maxdepth 1 | wc -l) entries"
  echo "- each pair timed alone, both pinned to core $core, each run once a round in an order"
  echo "  drawn at random each round: $repeats repeats of $rounds rounds ($slowRounds for the"
  echo "  scripts, /bin/true and startup, $lookupRounds for the lookups); a repeat's ratio is the"
  echo "  median over its rounds of (run / the other program's run in the same round); shown are"
  echo "  the median of the repeats and their range (lowest-highest) and the median times; wall:"
  echo "  start to reaped exit; CPU: the run's user plus system time (wait4); every binary timed"
  echo "  written to build/bench/bin in 4 KiB pieces, afresh before each repeat; instructions:"
  echo "  callgrind, env -i"
  if [ "$quick" -eq 1 ]; then
    echo "- **--quick**: the counts are far too small for the numbers to mean anything;"
    echo "  this run only shows that the benchmark works"
  fi
  echo
  row "what" "wall" "CPU" "wall ratio (range)" "CPU ratio (range)" "target" "result"
  row "---" "---" "---" "---" "---" "---" "---"
  noiseRow
  timedRow realistic floor-absolute \
    "realistic jump: \`tarnwick <scratch>/srv/bbs/node1 files >/dev/null </dev/null\`" \
    "floor on that path" "<= 1.07 x floor" "r <= 1.07"
  timedRow floor-absolute floor-absolute "floor on the same absolute path" "floor on that path" \
    "$(pairFile realistic floor-absolute)"
  timedRow relative floor "redirected jump: \`tarnwick NODE1 FILES >/dev/null\`" floor \
    "<= 1.08 x floor" "r <= 1.08"
  timedRow floor floor "floor: bench/floor.c, the same file calls only" floor \
    "$(pairFile relative floor)"
  timedRow calls floor-absolute \
    "every system call of the realistic jump, alone (bench/floor.c -DEVERY_CALL, that path)" \
    "floor on that path"
  timedRow realistic calls "the realistic jump against its system calls alone" "its calls alone"
  timedRow floor-laid-out floor-absolute \
    "the floor laid out as the release binary is (lld, cmake/jump-order.txt), that path" \
    "floor on that path"
  timedRow realistic calls-laid-out \
    "the realistic jump against its system calls alone, both laid out alike" "its calls laid out"
  what="the same jump on a terminal (pty, 80 x 25, TERM=xterm-256color, LC_ALL=C.UTF-8; cursor"
  what+=" queries answered per run: $terminalQueries; $terminalBytes bytes drawn; $callsTerminal"
  what+=" system calls)"
  timedRow terminal floor-absolute "$what" "floor on that path to /dev/null"
  timedRow terminal floor-terminal "the jump on a terminal against the floor on the same terminal" \
    "floor on the terminal"
  timedRow terminal realistic "the jump on a terminal against the redirected one" "redirected"
  timedRow realistic relative "the realistic jump against the relative one" "relative jump"
  if [ -n "${instructionsOwn:-}" ]; then
    row "the program's own instructions (callgrind, env -i: the realistic jump less the floor)" \
      "$(grouped "$instructionsOwn")" "" \
      "jump: $(grouped "$instructionsJump"), floor: $(grouped "$instructionsFloor")" "" \
      "<= 25,000" "$(verdict "$instructionsOwn <= 25000")"
    row "pages of code the realistic jump runs through (valgrind's lackey, env -i)" "$pagesJump" "" \
      "floor: $pagesFloor, laid out: $pagesFloorLaidOut" "" "" ""
  fi
  timedRow relative true "the redirected jump against \`/bin/true\`" /bin/true \
    "<= 1.0 x /bin/true" "r <= 1.0"
  for label in jump.sh jump.py true startup; do
    case "$label" in
      jump.sh) what="bench/jump.sh: od, printf and dd" ;;
      jump.py) what="bench/jump.py: Python" ;;
      true) what="\`/bin/true\`" ;;
      startup) what="a static C++ program that only starts and ends (bench/startup.cpp)" ;;
    esac
    timedRow "$label" floor "$what" floor
  done
  row "system calls of one redirected jump (strace -f -c)" "$callsTarnwick" "" "floor: $callsFloor" \
    "" "<= floor + 10 ($((callsFloor + 10)))" "$(verdict "$callsTarnwick <= $callsFloor + 10")"
  row "directory reads of the realistic jump (strace -f -y): getdents64 on NWORK" \
    "$nworkReads" "" "elsewhere: $otherGetdents on $otherDirs directories" "" \
    "none but NWORK's" "$(verdict "$otherGetdents == 0")"
  row "reads of NWORK by the realistic jump (openat of it as a directory)" "$nworkOpens" "" "" "" \
    "one" "$(verdict "$nworkOpens == 1")"
  what="system calls of the realistic jump (strace -f -c; reading NWORK: openat $nworkOpens,"
  row "$what getdents64 $nworkReads, close $nworkCloses)" "$callsRealistic" "" \
    "relative jump: $callsTarnwick, less its directory reads: $callsBase" "" "<= 42" \
    "$(verdict "$callsRealistic <= 42")"
  row "peak resident memory of the jump" "$rssTarnwick KiB" "" "floor: $rssFloor KiB" "" \
    "<= 1024 KiB" "$(verdict "$rssTarnwick <= 1024")"
  for entries in "${lookupSizes[@]}"; do
    exact="exact$entries"
    other="other$entries"
    what="lookup, exact names, $(grouped "$entries") entries (getdents64 on the directory:"
    what+=" ${getdents[$exact]})"
    if [ "$entries" = 10000 ]; then
      row "$what" "$(duration "$(median "$(pairFile other10000 exact10000)" "$exact")")" \
        "$(duration "$(cpuMedian "$(pairFile other10000 exact10000)" "$exact")")" "" "" \
        "no read of the directory" "$(verdict "${getdents[$exact]} == 0")"
    else
      timedRow "$exact" exact10000 "$what" "exact at 10,000" \
        "no read of the directory, no growth (<= 1.5 x)" \
        "${getdents[$exact]} == 0 && r <= 1.5"
    fi
    what="lookup, names in other case, $(grouped "$entries") entries"
    timedRow "$other" "$exact" "$what (getdents64 on the directory: ${getdents[$other]})" \
      exact "scans only here" "${getdents[$other]} > 0"
  done
  row "lookup growth, 10,000 to 100,000 entries (time added to the exact lookup)" "" "" \
    "$(times "$growth")" "" "~linear: 3 x to 20 x" "$(verdict "$growth >= 3 && $growth <= 20")"
  if [ ${#olderLabels[@]} -gt 0 ]; then
    echo
    echo "This build against older builds, timed in the same run (each pair alone, as above):"
    echo
    row "what" "wall" "CPU" "wall ratio (range)" "CPU ratio (range)" "target" "result"
    row "---" "---" "---" "---" "---" "---" "---"
    noiseRow
    at=0
    for label in "${olderLabels[@]}"; do
      # The targets hold against the first commit given; the others are shown beside it.
      if [ "$at" -eq 0 ]; then
        redirectedTarget=("<= 0.985 x $label" "r <= 0.985") terminalTarget=("<= 0.92 x $label" "r <= 0.92")
      else
        redirectedTarget=() terminalTarget=()
      fi
      timedRow realistic "realistic@$label" "the realistic redirected jump against $label's" \
        "$label" "${redirectedTarget[@]}"
      timedRow relative "relative@$label" "the relative redirected jump against $label's" "$label"
      timedRow terminal "terminal@$label" "the jump on a terminal against $label's" "$label" \
        "${terminalTarget[@]}"
      if [ -n "${instructionsOwn:-}" ]; then
        row "the program's own instructions (callgrind, env -i), $label's" \
          "$(grouped "${instructionsOlder[$at]}")" "" "this build: $(grouped "$instructionsOwn")" \
          "" "" ""
        row "pages of code the realistic jump runs through (lackey, env -i), $label's" \
          "${pagesOlder[$at]}" "" "this build: $pagesJump" "" "" ""
      fi
      at=$((at + 1))
    done
  fi
  echo
  bash "$root/bench/emulated.sh" "${quickFlag[@]}" # the arm64 build under qemu, its own floor
  bash "$root/bench/wine.sh" "${quickFlag[@]}" # tarnwick.exe under wine, its own floor
  echo
  echo "System calls that the jump makes beyond the floor's (name: difference):" \
    "${extraCallsTarnwick:-none}"
  echo
  echo "System calls that the jump on a terminal makes beyond the redirected realistic jump's:" \
    "${extraCallsTerminal:-none}"
  echo
  echo "Directories that the realistic jump opens as directories (strace -f -y):"
  echo
  echo "${dirsShown:-- none}"
  echo
  echo "The jump's system calls (strace -f):"
  echo
  echo '```'
  cat "$out/strace-tarnwick.txt"
  echo '```'
  echo
  echo "The floor's system calls (strace -f):"
  echo
  echo '```'
  cat "$out/strace-floor.txt"
  echo '```'
} | tee "$out/results.md"
echo >&2
echo "Times and traces: build/bench/ (results.md, pair-*.txt, strace-*.txt)" >&2
