#!/usr/bin/env bash
# Benchmarks the redirected jump against its floor (the bare file system calls), the shell and
# Python scripts a sysop would write instead, and /bin/true; times the realistic jump, on an
# absolute lower-case node path as hosts give it, and the same jump on a terminal, against the
# floor on the same path; counts the system calls and the directory reads, measures the peak
# memory and times the case-blind name lookup in large directories. The programs compared take
# turns run by run on one core, and each ratio is the median of repeats, shown with their range.
# Usage: bench/run.sh [--quick]   (--quick: tiny counts, to check that the benchmark works)
# Exits 0 whether or not the targets are met; non-zero only when the benchmark itself breaks.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
# rounds: per repeat, each program of the jump timing runs once a round; slowRounds for the
# timing of the scripts and /bin/true, lookupRounds for the lookups; repeats for all three.
case "${1:-}" in
  "") quick=0 rounds=2000 slowRounds=100 lookupRounds=30 repeats=5 ;;
  --quick) quick=1 rounds=5 slowRounds=1 lookupRounds=1 repeats=3 ;;
  *) echo "usage: bench/run.sh [--quick]" >&2; exit 2 ;;
esac

source "$root/scripts/lib.sh" # fail, cacheValue, onTmpfs

# ---- build: the static release binary, the floor and the timing driver ----------------------
bash "$root/scripts/install-deps.sh" all
(cd "$root" && cmake --preset release >/dev/null &&
  cmake --build --preset release --target tarnwick >/dev/null)
tarnwick="$root/build/release/tarnwick"
out="$root/build/bench"
mkdir -p "$out"
cc="$(cacheValue "$root/build/release" CMAKE_C_COMPILER)"
[ -n "$cc" ] || fail "no C compiler in build/release/CMakeCache.txt"
"$cc" -O2 -static -Wall -Wextra -o "$out/floor" "$root/bench/floor.c"
"$cc" -O2 -Wall -Wextra -o "$out/runner" "$root/bench/runner.c"
cxx="$(cacheValue "$root/build/release" CMAKE_CXX_COMPILER)"
[ -n "$cxx" ] || fail "no C++ compiler in build/release/CMakeCache.txt"
"$cxx" -O2 -static -Wall -Wextra -o "$out/startup" "$root/bench/startup.cpp"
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

# setCode FILE LOW: bytes 28-29 of FILE become LOW 00.
setCode() {
  printf "\\$(printf %03o "$2")\\000" | dd of="$1" bs=1 seek=28 count=2 conv=notrunc status=none
}

# A 1000-byte DOORS.TMP: record 1 of the sample node (menu code 4, the main menu), then filler.
head -c 1000 /dev/zero | tr '\0' R >record.start
dd if="$root/sample/node1/NWORK/DOORS.TMP" of=record.start bs=256 count=1 conv=notrunc status=none
setCode record.start 4
cp record.start record.files
setCode record.files 5
mkdir -p NODE1/NWORK
cp record.start NODE1/NWORK/DOORS.TMP

# checkJump RECORD COMMAND...: COMMAND must jump RECORD from the main menu to the files menu,
# touching no other byte, and exit 0.
checkJump() {
  local record="$1"
  shift
  setCode "$record" 4
  "$@" </dev/null >"$out/check.out" 2>&1 || fail "'$*' failed: $(head -c 300 "$out/check.out")"
  cmp -s "$record" record.files ||
    fail "'$*' did not make the jump (bytes 28-29: $(od -A n -t x1 -j 28 -N 2 "$record"))"
}
checkJump NODE1/NWORK/DOORS.TMP "$tarnwick" NODE1 FILES
checkJump NODE1/NWORK/DOORS.TMP "$out/floor" NODE1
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
checkJump "$nwork/DOORS.TMP" "$out/floor" "$node"

# The jump on a terminal: standard input and output a pseudo-terminal that the runner reads
# as a terminal would, answering the cursor position query at once; a terminal type and a UTF-8
# locale as on a sysop's screen.
onTerminal=(-t -e TERM=xterm-256color -e LC_ALL=C.UTF-8)
setCode "$nwork/DOORS.TMP" 4
"$out/runner" -r 1 1 "${onTerminal[@]}" terminal "$tarnwick" "$node" files >"$out/check.out" ||
  fail "the jump on a terminal failed: $(head -c 300 "$out/check.out")"
cmp -s "$nwork/DOORS.TMP" record.files || fail "the jump on a terminal did not make the jump"
awk '$1 == "terminal" && $2 == "terminal" && $4 > 0 { seen = 1 } END { exit !seen }' \
  "$out/check.out" || fail "the jump on a terminal drew nothing on it"

echo "Timing $repeats repeats of $rounds rounds ($slowRounds for the scripts and /bin/true)," \
  "node in $where ..." >&2
# Each floor next to the jumps it is held against, in either order of the round.
"$out/runner" -r "$repeats" "$rounds" \
  tarnwick "$tarnwick" NODE1 FILES ::: \
  floor "$out/floor" NODE1 ::: \
  realistic "$tarnwick" "$node" files ::: \
  floor-absolute "$out/floor" "$node" ::: \
  "${onTerminal[@]}" terminal "$tarnwick" "$node" files >"$out/jump-times.txt"
"$out/runner" -r "$repeats" "$slowRounds" \
  floor "$out/floor" NODE1 ::: \
  tarnwick "$tarnwick" NODE1 FILES ::: \
  true /bin/true ::: \
  startup "$out/startup" ::: \
  jump.sh /bin/sh "$root/bench/jump.sh" NODE1 FILES ::: \
  jump.py "$python" "$root/bench/jump.py" NODE1 FILES >"$out/other-times.txt"

# ---- system calls and peak memory of one redirected jump --------------------------------------
strace -f -c -o "$out/strace-count-tarnwick.txt" "$tarnwick" NODE1 FILES </dev/null >/dev/null
strace -f -c -o "$out/strace-count-floor.txt" "$out/floor" NODE1 </dev/null >/dev/null
strace -f -o "$out/strace-tarnwick.txt" "$tarnwick" NODE1 FILES </dev/null >/dev/null
strace -f -o "$out/strace-floor.txt" "$out/floor" NODE1 </dev/null >/dev/null
strace -f -c -o "$out/strace-count-realistic.txt" "$tarnwick" "$node" files </dev/null >/dev/null
"$out/runner" -r 1 1 "${onTerminal[@]}" terminal \
  strace -f -c -o "$out/strace-count-terminal.txt" "$tarnwick" "$node" files >/dev/null ||
  fail "strace of the jump on a terminal failed"
totalCalls() { awk '$NF == "total" { print $4 }' "$1"; }
callsTarnwick="$(totalCalls "$out/strace-count-tarnwick.txt")"
callsFloor="$(totalCalls "$out/strace-count-floor.txt")"
callsRealistic="$(totalCalls "$out/strace-count-realistic.txt")"
callsTerminal="$(totalCalls "$out/strace-count-terminal.txt")"
[ -n "$callsTarnwick" ] && [ -n "$callsFloor" ] && [ -n "$callsRealistic" ] &&
  [ -n "$callsTerminal" ] || fail "no total in the strace -c output"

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
rssFloor="$(peakRss "$out/floor" NODE1)"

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

echo "Timing the lookup: $repeats repeats of $lookupRounds rounds ..." >&2
"$out/runner" -r "$repeats" "$lookupRounds" \
  exact10000 "$tarnwick" BIG10000/NODE1 FILES ::: \
  other10000 "$tarnwick" BIG10000/NODE2 FILES ::: \
  exact100000 "$tarnwick" BIG100000/NODE1 FILES ::: \
  other100000 "$tarnwick" BIG100000/NODE2 FILES >"$out/lookup-times.txt"

# ---- the report ---------------------------------------------------------------------------------
# From the runner's lines: a program's median wall or CPU time, a pair's ratio (the median of the
# repeats) and the ratio with the range of the repeats.
median() { awk -v label="$2" '$1 == "median" && $2 == label { print $3 }' "$1"; }
cpuMedian() { awk -v label="$2" '$1 == "median" && $2 == label { print $4 }' "$1"; }
ratio() { awk -v a="$2" -v b="$3" '$1 == "ratio" && $2 == a && $3 == b { print $4 }' "$1"; }
# ratioCell FILE A B NAME [cpu]: "1.10 x NAME (1.09-1.11)", of wall times or of CPU times.
ratioCell() {
  awk -v a="$2" -v b="$3" -v name="$4" -v column="$([ "${5:-}" = cpu ] && echo 7 || echo 4)" '
    $1 == "ratio" && $2 == a && $3 == b {
      printf "%.2f x %s (%.2f-%.2f)", $column, name, $(column + 1), $(column + 2)
    }' "$1"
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
# timedRow FILE LABEL WHAT [OTHER NAME [TARGET CONDITION]]: a program's wall and CPU times and,
# with OTHER, both its ratios to OTHER; with TARGET, the verdict on CONDITION, in which r is the
# wall ratio.
timedRow() {
  local file="$1" label="$2" what="$3" other="${4:-}" name="${5:-}" target="${6:-}"
  local condition="${7:-}" wallRatio="" cpuRatio="" result=""
  if [ "$other" = "$label" ]; then
    wallRatio="1.00 x $name"
  elif [ -n "$other" ]; then
    wallRatio="$(ratioCell "$file" "$label" "$other" "$name")"
    cpuRatio="$(ratioCell "$file" "$label" "$other" "$name" cpu)"
  fi
  if [ -n "$target" ]; then
    result="$(verdict "$condition" "$(ratio "$file" "$label" "$other")")"
  fi
  row "$what" "$(duration "$(median "$file" "$label")")" \
    "$(duration "$(cpuMedian "$file" "$label")")" "$wallRatio" "$cpuRatio" "$target" "$result"
}

jumps="$out/jump-times.txt"
others="$out/other-times.txt"
lookups="$out/lookup-times.txt"
core="$(awk '$1 == "core" { print $2 }' "$jumps")"
read -r terminalQueries terminalBytes <<<"$(awk '$1 == "terminal" { print $3, $4 }' "$jumps")"
# The directories that the realistic jump reads, the scratch written as <scratch>.
dirsShown="$(echo "$dirsRealistic" | awk -F'\t' -v scratch="$scratch" '
  NF == 4 {
    path = $1
    if (index(path, scratch) == 1) { path = "<scratch>" substr(path, length(scratch) + 1) }
    printf "- `%s`: openat %d, getdents64 %d, close %d\n", path, $2, $3, $4
  }')"
# The growth of the scan from 10,000 to 100,000 entries: the time that the other-case lookup
# adds to the exact one. Linear is about 10 x; a scan that is quadratic would be near 100 x.
growth="$(awk -v o1="$(median "$lookups" other10000)" -v e1="$(median "$lookups" exact10000)" \
  -v o2="$(median "$lookups" other100000)" -v e2="$(median "$lookups" exact100000)" \
  'BEGIN { d = o1 - e1; print (d > 0 ? (o2 - e2) / d : 0) }')"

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
    "$(ls -A "$nwork" | wc -l) entries"
  echo "- every run pinned to core $core; the programs of one timing take turns run by run, each"
  echo "  once a round, the order reversed every other round: $repeats repeats of $rounds rounds" \
    "($slowRounds"
  echo "  for the scripts, /bin/true and startup, timed apart with their own floor and jump); a"
  echo "  repeat's ratio is the median over its rounds of (run / the other program's run in the"
  echo "  same round); shown are the median of the repeats and their range (lowest-highest) and"
  echo "  the median times; wall: start to reaped exit; CPU: the run's user plus system time (wait4)"
  if [ "$quick" -eq 1 ]; then
    echo "- **--quick**: the counts are far too small for the numbers to mean anything;"
    echo "  this run only shows that the benchmark works"
  fi
  echo
  row "what" "wall" "CPU" "wall ratio (range)" "CPU ratio (range)" "target" "result"
  row "---" "---" "---" "---" "---" "---" "---"
  timedRow "$jumps" tarnwick "redirected jump: \`tarnwick NODE1 FILES >/dev/null\`" \
    floor floor "<= 1.08 x floor" "r <= 1.08"
  timedRow "$others" tarnwick "the same jump against \`/bin/true\` (timed with the scripts)" \
    true /bin/true "<= 1.0 x /bin/true" "r <= 1.0"
  timedRow "$jumps" floor "floor: bench/floor.c, the same file calls only" floor floor
  for label in jump.sh jump.py true startup; do
    case "$label" in
      jump.sh) what="bench/jump.sh: od, printf and dd" ;;
      jump.py) what="bench/jump.py: Python" ;;
      true) what="\`/bin/true\`" ;;
      startup) what="a static C++ program that only starts and ends (bench/startup.cpp)" ;;
    esac
    timedRow "$others" "$label" "$what" floor floor
  done
  row "system calls of one redirected jump (strace -f -c)" "$callsTarnwick" "" "floor: $callsFloor" \
    "" "<= floor + 10 ($((callsFloor + 10)))" "$(verdict "$callsTarnwick <= $callsFloor + 10")"
  timedRow "$jumps" realistic \
    "realistic jump: \`tarnwick <scratch>/srv/bbs/node1 files >/dev/null </dev/null\`" \
    floor-absolute "floor on that path" "<= 1.08 x floor" "r <= 1.08"
  timedRow "$jumps" floor-absolute "floor on the same absolute path" floor-absolute \
    "floor on that path"
  what="the same jump on a terminal (pty, 80 x 25, TERM=xterm-256color, LC_ALL=C.UTF-8; cursor"
  what+=" queries answered per run: $terminalQueries; $terminalBytes bytes drawn; $callsTerminal"
  what+=" system calls)"
  timedRow "$jumps" terminal "$what" floor-absolute "floor on that path"
  row "the jump on a terminal against the redirected one" "" "" \
    "$(ratioCell "$jumps" terminal realistic "redirected")" \
    "$(ratioCell "$jumps" terminal realistic "redirected" cpu)" "" ""
  row "the realistic jump against the relative one" "" "" \
    "$(ratioCell "$jumps" realistic tarnwick "relative jump")" \
    "$(ratioCell "$jumps" realistic tarnwick "relative jump" cpu)" "" ""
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
      row "$what" "$(duration "$(median "$lookups" "$exact")")" \
        "$(duration "$(cpuMedian "$lookups" "$exact")")" "" "" "no read of the directory" \
        "$(verdict "${getdents[$exact]} == 0")"
    else
      flat="$(ratio "$lookups" "$exact" exact10000)"
      row "$what" "$(duration "$(median "$lookups" "$exact")")" \
        "$(duration "$(cpuMedian "$lookups" "$exact")")" \
        "$(ratioCell "$lookups" "$exact" exact10000 "exact at 10,000")" \
        "$(ratioCell "$lookups" "$exact" exact10000 "exact at 10,000" cpu)" \
        "no read of the directory, no growth (<= 1.5 x)" \
        "$(verdict "${getdents[$exact]} == 0 && $flat <= 1.5")"
    fi
    what="lookup, names in other case, $(grouped "$entries") entries"
    timedRow "$lookups" "$other" "$what (getdents64 on the directory: ${getdents[$other]})" \
      "$exact" exact "scans only here" "${getdents[$other]} > 0"
  done
  row "lookup growth, 10,000 to 100,000 entries (time added to the exact lookup)" "" "" \
    "$(times "$growth")" "" "~linear: 3 x to 20 x" "$(verdict "$growth >= 3 && $growth <= 20")"
  bash "$root/bench/emulated.sh" ${1:+"$1"} # the arm64 build under qemu, against its own floor
  bash "$root/bench/wine.sh" ${1:+"$1"} # tarnwick.exe under wine, against its own floor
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
echo "Times and traces: build/bench/ (results.md, jump-times.txt, other-times.txt," \
  "lookup-times.txt, strace-*.txt)" >&2
