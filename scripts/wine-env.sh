#!/usr/bin/env bash
# Runs a command with wine set up for it: a private prefix made for this run, quiet, no Mono or
# Gecko installer, and one wine server kept running for the whole command (without it every
# program started holds the caller's pipe for seconds after it ends). Removes it all afterwards.
# Usage: scripts/wine-env.sh COMMAND [ARGUMENTS...]
set -euo pipefail

# Wine's loader maps pages of its own at fixed addresses. With the address space randomised it
# now and then finds one of them taken: the program is never started (status 1, "failed to map
# the shared user data"), or ld.so fails an assertion as the process ends. Measured here: 4 of
# 30 runs of the wine suites failed so, none of 30 without randomisation. So the whole set-up
# and command run without it: a personality flag of this process, inherited by its children and
# by nothing else on the machine.
readonly noRandomise=0x0040000
if (( (0x$(</proc/self/personality) & noRandomise) == 0 )); then
  exec setarch "$(uname -m)" -R bash "$0" "$@"
fi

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
