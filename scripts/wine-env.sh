#!/usr/bin/env bash
# Runs a command with wine set up for it: a private prefix made for this run, quiet, no Mono or
# Gecko installer, and one wine server kept running for the whole command (without it every
# program started holds the caller's pipe for seconds after it ends). Removes it all afterwards.
# Usage: scripts/wine-env.sh COMMAND [ARGUMENTS...]
set -euo pipefail

scratch="$(mktemp -d)"
export WINEPREFIX="$scratch/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

cleanUp() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanUp EXIT

wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
wineserver -p
# The first program of a server starts wine's own services, which keep the standard error they
# were given; started here, they hold /dev/null rather than the test runner's pipe.
wine cmd /c exit </dev/null >/dev/null 2>&1
status=0
"$@" || status=$?
exit "$status"
