# Sourced by the scripts in scripts/ and bench/: the helpers they share. Sets root to the
# checkout's top directory.
# shellcheck shell=bash

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The running script, named from the top directory (scripts/package.sh), for its messages.
scriptName="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
scriptName="${scriptName#"$root"/}"

# fail MESSAGE...: prints MESSAGE on standard error after the running script's name and exits 1.
fail() { echo "$scriptName: $*" >&2; exit 1; }

# step TITLE...: the heading of one step of a script's output.
step() { printf '\n== %s\n' "$*"; }

# asRoot COMMAND...: runs COMMAND as root, through sudo unless this is root already; without
# sudo (a fresh Debian has none) it says in one line what to do instead of starting it.
asRoot() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    fail "$1 needs root and there is no sudo here: run this as root, or install sudo (as root: apt-get install sudo)"
  fi
}

# sourceDateEpoch: the time that the packages and archives of this tree carry, in seconds since
# 1970: SOURCE_DATE_EPOCH when set (a copy of the tree without .git inherits its original's),
# else the last commit's, else now.
sourceDateEpoch() {
  echo "${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}"
}

# cacheValue BUILD NAME: the value of NAME in BUILD's CMake cache (for example the compiler,
# CMAKE_C_COMPILER); nothing when BUILD has no cache or no such entry.
cacheValue() {
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" 2>/dev/null || true
}

# onTmpfs DIRECTORY: true when DIRECTORY is a writable directory on a tmpfs, where a file synced
# again and again writes to no disk (and its timings hold no disk's noise).
onTmpfs() {
  [ -d "$1" ] && [ -w "$1" ] && [ "$(stat -f -c %T "$1")" = tmpfs ]
}

# placeBinary SOURCE DESTINATION: DESTINATION becomes an executable copy of SOURCE, written in
# 4 KiB pieces. The benchmarks place every binary they time so: how a file was written decides
# how the page cache holds it (a copy made by cp lands in large folios and starts about 10 % faster
# than the same bytes written in 4 KiB pieces, as a linker writes them), so binaries written in
# different ways are not compared.
placeBinary() {
  rm -f "$2"
  dd if="$1" of="$2" bs=4096 status=none
  chmod 755 "$2"
}

# buildCommit COMMIT TREE BUILD: builds the static release binary of COMMIT (any name git knows)
# in the scratch work tree TREE (made here) and the build directory BUILD; prints the short hash.
# The tree and BUILD are the caller's to remove.
buildCommit() {
  local hash
  hash="$(git -C "$root" rev-parse --verify "$1^{commit}")" || fail "no commit $1"
  [ -d "$2" ] || git -C "$root" worktree add -q --detach "$2" "$hash"
  git -C "$2" checkout -q --detach "$hash"
  cmake -S "$2" -B "$3" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DTARNWICK_STATIC=ON >/dev/null
  cmake --build "$3" --target tarnwick -j "$(buildJobs)" >/dev/null || fail "commit $1 does not build"
  echo "${hash:0:7}"
}

# The menu code of the door-state record is bytes 28 and 29, least significant first. The sample
# node's record holds 04 00 (the main menu); its jump to the files menu makes them 05 00.
menuCodeOffset=28

# menuCodeBytes FILE: the menu code's two bytes of FILE in hex, "05 00".
menuCodeBytes() {
  od -A n -t x1 -j "$menuCodeOffset" -N 2 "$1" | xargs
}

# setMenuCode FILE CODE: bytes 28-29 of FILE become CODE (0 to 255) and 00, in place.
setMenuCode() {
  printf '%b' "\\$(printf %04o "$2")\\0000" |
    dd of="$1" bs=1 seek="$menuCodeOffset" count=2 conv=notrunc status=none
}

# isFilesJump BEFORE AFTER: true when AFTER is BEFORE with the menu code 05 00 and no other byte
# changed, as a jump to the files menu leaves it; else says on standard error what differs.
isFilesJump() {
  local code changed
  code="$(menuCodeBytes "$2")"
  [ "$code" = "05 00" ] || { echo "the menu code is $code, not 05 00" >&2; return 1; }
  # cmp lists each differing byte, numbered from 1, and exits 1 when there are any.
  changed="$(cmp -l "$1" "$2" |
    awk -v code="$menuCodeOffset" '$1 - 1 != code && $1 - 1 != code + 1 { print $1 - 1 }' |
    xargs)" || true
  [ -z "$changed" ] || { echo "bytes besides the menu code changed: $changed" >&2; return 1; }
}

# configurePreset NAME: configures the CMake preset NAME of the source tree in the current
# directory, quietly, with warnings as errors when TARNWICK_WERROR is ON (as CI sets it). Every
# script configures a preset so, and none rebuilds a tree that another built.
configurePreset() {
  cmake --preset "$1" -DCMAKE_COMPILE_WARNING_AS_ERROR="${TARNWICK_WERROR:-OFF}" >/dev/null
}

# buildJobs: how many jobs a build or a test run may start at once: TARNWICK_JOBS when set (CI
# shares the machine out between the suites it runs side by side), else one per processor.
buildJobs() { echo "${TARNWICK_JOBS:-$(nproc)}"; }

# Jobs side by side: startJob NAME COMMAND... starts COMMAND in the background, its standard
# output and error going to "$jobLogs/NAME.log", once fewer than jobSlots jobs run (else it first
# waits for one to end). awaitJobs waits for some of them, waitJobs for all. As each job ends,
# its log is printed whole under a heading with its outcome and time. waitJobs then lists every
# job's time and the jobs that failed, and returns non-zero if any did. The caller sets jobLogs
# (a directory) and jobSlots.
declare -A jobNames=()
jobTimes=()
jobFailures=()
jobLogs=""
jobSlots=1

startJob() {
  local name="$1"
  shift
  while ((${#jobNames[@]} >= jobSlots)); do
    reapJob
  done
  mkdir -p "$jobLogs"
  # The job notes its own time as it ends, however it ends.
  (
    # shellcheck disable=SC2034 # read by the trap
    start="$SECONDS"
    trap 'echo "$((SECONDS - start))" >"$jobLogs/$name.seconds"' EXIT
    "$@"
  ) >"$jobLogs/$name.log" 2>&1 </dev/null &
  jobNames[$!]="$name"
}

# reapJob: waits for one of the running jobs to end and prints its log.
reapJob() {
  local pid status=0
  wait -n -p pid "${!jobNames[@]}" || status=$?
  local name="${jobNames[$pid]}"
  unset "jobNames[$pid]"
  local took outcome=passed
  took="$(cat "$jobLogs/$name.seconds" 2>/dev/null || echo "?")"
  if ((status != 0)); then
    outcome="FAILED (status $status)"
    jobFailures+=("$name")
  fi
  jobTimes+=("$name $took s")
  step "$name: $outcome after $took s; its log ($jobLogs/$name.log):"
  cat "$jobLogs/$name.log"
  step "end of $name: $outcome"
}

# awaitJobs NAME...: waits until none of the jobs NAME runs any more (others may end meanwhile).
awaitJobs() {
  local name
  for name in "$@"; do
    while [[ " ${jobNames[*]} " == *" $name "* ]]; do
      reapJob
    done
  done
}

waitJobs() {
  while ((${#jobNames[@]} > 0)); do
    reapJob
  done
  step "job times: $(printf '%s, ' "${jobTimes[@]}" | sed 's/, $//')"
  ((${#jobFailures[@]} == 0)) && return
  step "FAILED: ${jobFailures[*]} (their logs are printed above and kept in $jobLogs)"
  return 1
}
