#!/usr/bin/env bash
# Builds the static release binary and the Debian package, checks both, and tries the package:
# install with dpkg, read the man page, run the program, load its bash, zsh and fish completion,
# remove the package again.
# Usage: scripts/package.sh [DEB]   (as root or with sudo: it installs and removes the package)
#   DEB: the amd64 package that scripts/release.sh made and checked from the same build tree
#   (dist/tarnwick_*_amd64.deb), tried instead of making and checking it again (CI does so).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$root/scripts/debian-package.sh"
build="$root/build/release"
deb="${1:-}"
[ -z "$deb" ] || [ -f "$deb" ] || fail "no package $deb"

bash "$root/scripts/install-deps.sh" all

step "The man page lists every failure address and message, and fits 80 columns"
man="$root/packaging/tarnwick.1"
bash "$root/scripts/failure-locations.sh" --check
messages="$(sed -n 's/^ *{ErrorNumber::[A-Za-z]*, "\(.*\)"},$/\1/p' "$root/src/common/error.cpp")"
[ -n "$messages" ] || fail "no message table found in src/common/error.cpp"
printf '%s\n' "$messages" | while read -r message; do
  grep -qF "$message" "$man" || fail "packaging/tarnwick.1 does not mention \"$message\""
done
groff -man -t -Tutf8 -ww -z "$man"
warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man" 2>&1 >/dev/null)"
[ -z "$warnings" ] || fail "packaging/tarnwick.1 at 80 columns: $warnings"

step "Release build"
(cd "$root" && configurePreset release && cmake --build --preset release -j "$(buildJobs)")
file "$build/tarnwick"

step "cmake --install --strip into a temporary prefix"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
for installed in "${packagedFiles[@]}"; do
  [ -f "$prefix/$installed" ] || fail "cmake --install made no $installed"
done
[ -x "$prefix/bin/tarnwick" ] || fail "bin/tarnwick is not executable"
case "$(file -b "$prefix/bin/tarnwick")" in *", stripped"*) ;; *) fail "cmake --install --strip left bin/tarnwick unstripped" ;; esac
gzip -t "$prefix/share/man/man1/tarnwick.1.gz"
(cd "$prefix" && find . -type f | sort)

if [ -z "$deb" ]; then
  step "Debian package, checked with dpkg-deb and lintian"
  makeDebianPackage "$build"
  checkDebianPackage "$deb" "$(dpkg --print-architecture)"
else
  [ "$(dpkg-deb --field "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "$deb is not for $(dpkg --print-architecture)"
fi

step "dpkg -i, man tarnwick, tarnwick, its bash, zsh and fish completion, dpkg -r"
if dpkg-query -W -f='${Status}' tarnwick 2>/dev/null | grep -q 'install ok installed'; then
  fail "tarnwick is installed already; this script only tries a package it installs itself"
fi
removePackage() { asRoot dpkg -r tarnwick >/dev/null || true; rm -rf "$prefix"; }
trap removePackage EXIT
asRoot dpkg -i "$deb" </dev/null
man -P cat tarnwick </dev/null | head
usage="$(tarnwick </dev/null)" || fail "tarnwick without arguments ended with status $?"
printf '%s\n' "$usage" | tr -d '\r'
printf '%s' "$usage" | grep -q 'TARNWICK path  menu' || fail "tarnwick showed no usage screen"
completion=/usr/share/bash-completion/completions/tarnwick
bash --norc --noprofile -c "source $completion && complete -p tarnwick" </dev/null ||
  fail "bash cannot load $completion"
# zsh's completion system and fish find theirs where the package put them, with no set-up.
[ "$(zsh -f -c 'autoload -Uz compinit && compinit -u -D && print -r -- ${_comps[tarnwick]}' </dev/null)" = _tarnwick ] ||
  fail "zsh's compinit does not find _tarnwick"
[ "$(fish -c 'complete --do-complete "tarnwick / ma"' </dev/null)" = MAIN ] ||
  fail "fish does not complete tarnwick's menu word"
asRoot dpkg -r tarnwick </dev/null
trap 'rm -rf "$prefix"' EXIT
[ ! -e /usr/bin/tarnwick ] || fail "/usr/bin/tarnwick is still there after dpkg -r"

step "Package checked: $(basename "$deb")"
