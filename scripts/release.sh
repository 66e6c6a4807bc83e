#!/usr/bin/env bash
# Builds every release artifact into dist/: for amd64, arm64 and armhf the static binary as a
# .tar.gz (binary, man page, the user's page as README.md, LICENSE, the completions, the host
# examples) and as a Debian package; for 64-bit Windows tarnwick.exe as a .zip (tarnwick.exe,
# the user's page as README.txt, the man page as tarnwick.txt, LICENSE, all with CR LF line
# ends); then SHA256SUMS. Every file and archive carries the last commit's time.
# Each Debian package and tarnwick.exe are built twice, the second time from a copy of the
# sources in another directory, and both builds must be the same bytes (tarnwick.exe before and
# after strip).
# Each binary is checked before it is packed: `file` must say static and the right machine, and
# it must jump a scratch copy of the sample node (arm binaries under qemu, named explicitly,
# tarnwick.exe under wine, through scripts/wine-env.sh); the amd64 binary must be laid out for
# the jump, with every function that cmake/jump-order.txt names.
# Each package is checked with dpkg-deb and lintian (a foreign-architecture package cannot be
# installed here; scripts/package.sh installs the amd64 one).
# Usage: scripts/release.sh
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$root/scripts/debian-package.sh"
dist="$root/dist"

bash "$root/scripts/install-deps.sh" all

version="$(sed -n 's/^project(tarnwick VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")"
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
# Archive times from the last commit, so that the same commit gives the same archives; the
# copy of the sources built a second time has no .git and takes the same time from here.
epoch="$(sourceDateEpoch)"
export SOURCE_DATE_EPOCH="$epoch"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
rm -rf "$dist"
mkdir -p "$dist"

step "The user's page and the man page as text"
bash "$root/scripts/user-page.sh" --check
userPage="$scratch/README.md"
bash "$root/scripts/user-page.sh" --write "$userPage"
manText="$scratch/tarnwick.txt"
groff -man -t -Tascii -P-cbou -ww "$root/packaging/tarnwick.1" >"$manText"

# The second copy of the sources, in another directory, for the second build of each package
# and of tarnwick.exe.
again="$scratch/sources-again"
mkdir -p "$again"
(cd "$root" && tar --exclude='./build*' --exclude=./out --exclude=./dist --exclude=./.git -cf - .) |
  tar -xf - -C "$again"

# sameBytes FIRST SECOND: fails loudly, showing the first bytes that differ, unless the two files
# are the same bytes.
sameBytes() {
  cmp "$1" "$2" && return
  cmp -l "$1" "$2" | head -n 20 >&2 || true
  fail "two builds of one commit differ: $1 and $2 (offset, byte, byte above)"
}

# checkBinary BINARY MACHINE LAUNCHER...: `file` says a static binary for MACHINE, and the binary
# (started through LAUNCHER, if any) jumps a scratch copy of the sample node from the main menu
# (byte 28 is 04) to the files menu (05), changing no other byte.
checkBinary() {
  local binary="$1" machine="$2"
  shift 2
  local description
  description="$(file -b "$binary")"
  echo "$description"
  case "$binary" in
    *.exe)
      # A Windows console program; static, it imports only the system's own DLLs.
      case "$description" in *"for MS Windows"*) ;; *) fail "$binary is not a Windows program" ;; esac
      local imports
      imports="$(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')"
      echo "imports: $imports"
      [ "$imports" = "KERNEL32.dll msvcrt.dll " ] || fail "$binary imports more than KERNEL32 and msvcrt"
      ;;
    *) case "$description" in *"statically linked"*) ;; *) fail "$binary is not statically linked" ;; esac ;;
  esac
  case "$description" in *"$machine"*) ;; *) fail "$binary is not for $machine" ;; esac

  local node="$scratch/check/node1"
  rm -rf "$scratch/check"
  mkdir -p "$scratch/check"
  cp -R "$root/sample/node1" "$node"
  local record="$node/NWORK/DOORS.TMP" sample="$root/sample/node1/NWORK/DOORS.TMP"
  [ "$(menuCodeBytes "$record")" = "04 00" ] || fail "the sample node is not at 04 00"
  local output
  output="$(cd "$scratch/check" && "$@" "$binary" node1 files </dev/null)" ||
    fail "$binary node1 files ended with status $?"
  printf '%s\n' "$output" | tr -d '\r' | tail -n 1
  printf '%s' "$output" | grep -q 'Jumping from Main Menu to Files Menu\.' ||
    fail "$binary did not report the jump"
  isFilesJump "$sample" "$record" || fail "$binary did not make the jump to the files menu"
}

# checkJumpOrder BINARY: BINARY was laid out for the jump: linked by lld, with the program's
# functions that cmake/jump-order.txt names all there and placed in the list's order. A list that
# names a function no longer there has gone stale: scripts/jump-order.sh writes it again.
checkJumpOrder() {
  local binary="$1" listed="$scratch/jump-order-listed" symbols="$scratch/jump-order-symbols"
  readelf -p .comment "$binary" | grep -q 'Linker: .*LLD' ||
    fail "$binary was not linked by lld, so its code is not laid out for the jump (configure" \
      "build/release again with lld installed: -U TARNWICK_HAVE_LLD)"
  grep tarnwick "$root/cmake/jump-order.txt" >"$listed"
  nm --defined-only "$binary" >"$symbols"
  # Each listed function's address, in the list's order: each must be at or above the one before
  # (two names of one function share an address). Addresses are fixed-width hexadecimal, compared
  # as text ("x" before each, so that awk never reads one such as 2513e0 as a number).
  awk 'FNR == NR { address[$3] = "x" $1; next }
    !($1 in address) { missing = missing " " $1; next }
    address[$1] < previous { disorder = $1 }
    { previous = address[$1] }
    END {
      if (missing != "") { print "names functions that the program no longer has:" missing; exit 1 }
      if (disorder != "") { print "is not in the binary in its order, from " disorder; exit 1 }
    }' "$symbols" "$listed" >"$scratch/jump-order-check" ||
    fail "cmake/jump-order.txt $(cut -c1-300 "$scratch/jump-order-check") (run scripts/jump-order.sh)"
  echo "laid out for the jump: $(wc -l <"$listed") of the program's functions listed, all there, in order"
}

# release ARCHITECTURE PRESET MACHINE LAUNCHER...: build, check and pack one architecture.
release() {
  local architecture="$1" preset="$2" machine="$3"
  shift 3
  local build="$root/build/$preset"
  step "$architecture: build (preset $preset)"
  buildPackaged "$root" "$preset"

  step "$architecture: check the binary"
  checkBinary "$build/tarnwick" "$machine" "$@"
  [ "$architecture" != amd64 ] || checkJumpOrder "$build/tarnwick"

  step "$architecture: tar.gz"
  local name="tarnwick-$version-linux-$architecture"
  local stage="$scratch/$name"
  rm -rf "$stage"
  mkdir -p "$stage"
  # The stripped copy is checked too: stripping must leave a program that still jumps.
  "$(cacheValue "$build" CMAKE_STRIP)" -o "$stage/tarnwick" "$build/tarnwick"
  checkBinary "$stage/tarnwick" "$machine" "$@"
  install -m 0644 "$root/packaging/tarnwick.1" "$userPage" "$root/LICENSE" "$stage/"
  mkdir -p "$stage/completion" "$stage/examples"
  install -m 0644 "$root/packaging/tarnwick.bash-completion" "$stage/completion/tarnwick.bash"
  install -m 0644 "$root/packaging/tarnwick.zsh-completion" "$stage/completion/_tarnwick"
  install -m 0644 "$root/packaging/tarnwick.fish-completion" "$stage/completion/tarnwick.fish"
  cp -p "$root"/packaging/examples/* "$stage/examples/"
  chmod -R u=rwX,go=rX "$stage"
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -C "$scratch" \
    -cf - "$name" | gzip -9n >"$dist/$name.tar.gz"
  tar -tvzf "$dist/$name.tar.gz"

  step "$architecture: Debian package"
  local deb
  makeDebianPackage "$build"
  checkDebianPackage "$deb" "$architecture"
  local packaged="$scratch/packaged-$architecture"
  dpkg-deb --extract "$deb" "$packaged"
  checkBinary "$packaged/usr/bin/tarnwick" "$machine" "$@"
  cp "$deb" "$dist/"

  step "$architecture: Debian package again, from the copy of the sources, and compare"
  buildPackaged "$again" "$preset"
  makeDebianPackage "$again/build/$preset"
  sameBytes "$dist/$(basename "$deb")" "$deb"
  echo "the same bytes"
}

# buildPackaged SOURCE PRESET: build the binary and the packaged documents from the sources in
# SOURCE (into SOURCE/build/PRESET).
buildPackaged() {
  (cd "$1" && configurePreset "$2" &&
    cmake --build --preset "$2" -j "$(buildJobs)" --target tarnwick tarnwick_package_docs)
}

release amd64 release "x86-64"
release arm64 linux-arm64 "ARM aarch64" "$(command -v qemu-aarch64-static)"
release armhf linux-armhf "ARM, EABI5" "$(command -v qemu-arm-static)"

# buildWindows SOURCE: build tarnwick.exe from the sources in SOURCE (preset windows, into
# SOURCE/build/windows).
buildWindows() {
  (cd "$1" && configurePreset windows && cmake --build --preset windows -j "$(buildJobs)" --target tarnwick)
}

# stripWindows BINARY COPY: the stripped copy. strip writes the time it runs into the PE header
# unless SOURCE_DATE_EPOCH names one; 0 is what the link wrote there (no time at all).
stripWindows() {
  SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip -o "$2" "$1"
}

# releaseWindows: build tarnwick.exe (preset windows), check it under wine, build it again from a
# copy of the sources elsewhere and compare (two builds of one commit must be the same bytes,
# stripped and not), strip it, check the stripped copy and pack it with README and LICENSE as
# Windows text files.
releaseWindows() {
  local build="$root/build/windows"
  step "windows-x64: build (preset windows)"
  buildWindows "$root"

  step "windows-x64: check the binary"
  local wine=(bash "$root/scripts/wine-env.sh" "$(command -v wine)")
  checkBinary "$build/tarnwick.exe" "x86-64" "${wine[@]}"

  step "windows-x64: build again elsewhere and compare"
  # Each build is stripped as it is made, so that the two strips run seconds apart and a time
  # written by strip would show.
  stripWindows "$build/tarnwick.exe" "$scratch/tarnwick-first.exe"
  buildWindows "$again"
  stripWindows "$again/build/windows/tarnwick.exe" "$scratch/tarnwick-again.exe"
  sameBytes "$build/tarnwick.exe" "$again/build/windows/tarnwick.exe"
  sameBytes "$scratch/tarnwick-first.exe" "$scratch/tarnwick-again.exe"
  echo "the same bytes, stripped and not"

  step "windows-x64: zip"
  local name="tarnwick-$version-windows-x64"
  local stage="$scratch/$name"
  rm -rf "$stage"
  mkdir -p "$stage"
  cp "$scratch/tarnwick-first.exe" "$stage/tarnwick.exe"
  checkBinary "$stage/tarnwick.exe" "x86-64" "${wine[@]}"
  # The user's page (plain ASCII, checked above, so that it reads the same in any Windows code
  # page) and the man page as text.
  sed 's/\r*$/\r/' "$userPage" >"$stage/README.txt"
  sed 's/\r*$/\r/' "$manText" >"$stage/tarnwick.txt"
  sed 's/\r*$/\r/' "$root/LICENSE" >"$stage/LICENSE"
  touch -d "@$epoch" "$stage" "$stage"/*
  rm -f "$dist/$name.zip"
  (cd "$scratch" && TZ=UTC zip -X -q -r "$dist/$name.zip" "$name/tarnwick.exe" "$name/README.txt" \
    "$name/tarnwick.txt" "$name/LICENSE")
  unzip -l "$dist/$name.zip"
}

releaseWindows

step "SHA256SUMS"
(cd "$dist" && rm -f SHA256SUMS && sha256sum -- *.tar.gz *.deb *.zip >SHA256SUMS && sha256sum -c SHA256SUMS)
ls -l "$dist"
