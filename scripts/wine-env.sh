#!/usr/bin/env bash
# Runs a command with wine set up for it: a private prefix, quiet, no Mono or Gecko installer,
# and one wine server kept running for the whole command (without it every program started
# holds the caller's pipe for seconds after it ends).
# Usage: scripts/wine-env.sh COMMAND [ARGUMENTS...]
#   When TARNWICK_WINE names a set-up made by `scripts/wine-env.sh --make DIRECTORY`, COMMAND runs
#   in that one and leaves it for the next; else one is made for COMMAND and removed afterwards.
# Usage: scripts/wine-env.sh --make DIRECTORY     makes a set-up in DIRECTORY (new) whose server
#        scripts/wine-env.sh --remove DIRECTORY   runs until --remove stops it and removes it all
#   (CI makes one per run, for all its Windows steps, and removes it at the end.)
set -euo pipefail

# Wine's loader maps pages of its own at fixed addresses. With the address space randomised it
# now and then finds one of them taken: the program is never started (status 1, "failed to map
# the shared user data"), or ld.so fails an assertion as the process ends. Measured here: 4 of
# 30 runs of the wine suites failed so, none of 30 without randomisation. So the whole set-up
# and command run without it: a personality flag of this process, inherited by its children and
# by nothing else on the machine. A shared set-up's server was started so too.
readonly noRandomise=0x0040000
if (( (0x$(</proc/self/personality) & noRandomise) == 0 )); then
  exec setarch "$(uname -m)" -R bash "$0" "$@"
fi

# useSetUp DIRECTORY: the environment for wine with the set-up in DIRECTORY.
useSetUp() {
  export WINEPREFIX="$1/prefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# makeSetUp DIRECTORY: a new prefix in DIRECTORY and its server, kept running.
makeSetUp() {
  useSetUp "$1"
  wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w
  # The server outlives this script when the set-up is shared: it holds no output of the caller.
  wineserver -p </dev/null >/dev/null 2>&1
  # The first program of a server starts wine's own services, which keep the standard error they
  # were given; started here, they hold /dev/null rather than a test runner's pipe.
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

# removeSetUp DIRECTORY: stops its server (and so every program of it) and removes it.
removeSetUp() {
  if [ -d "$1/prefix" ]; then
    useSetUp "$1"
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  rm -rf "$1"
}

case "${1:-}" in
  --make)
    if [ $# -ne 2 ] || ! mkdir "$2"; then
      echo "usage: $0 --make NEW-DIRECTORY" >&2
      exit 2
    fi
    makeSetUp "$2"
    exit 0
    ;;
  --remove)
    [ $# -eq 2 ] || { echo "usage: $0 --remove DIRECTORY" >&2; exit 2; }
    removeSetUp "$2"
    exit 0
    ;;
  "") echo "usage: $0 COMMAND [ARGUMENTS...]" >&2; exit 2 ;;
esac

if [ -n "${TARNWICK_WINE:-}" ]; then
  [ -d "$TARNWICK_WINE/prefix" ] || { echo "$0: TARNWICK_WINE=$TARNWICK_WINE holds no wine set-up" >&2; exit 1; }
  useSetUp "$TARNWICK_WINE"
  exec "$@"
fi

setUp="$(mktemp -d)"
trap 'removeSetUp "$setUp"' EXIT
makeSetUp "$setUp"
status=0
"$@" || status=$?
exit "$status"
