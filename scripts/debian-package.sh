# Sourced by scripts/package.sh and scripts/release.sh, after scripts/lib.sh: makes the Debian
# package of one build tree and checks it.
# shellcheck shell=bash

# The files that README says the package installs, below /usr (cmake --install writes them below
# its prefix).
packagedFiles=(bin/tarnwick share/man/man1/tarnwick.1.gz share/bash-completion/completions/tarnwick
               share/zsh/vendor-completions/_tarnwick share/fish/vendor_completions.d/tarnwick.fish
               share/doc/tarnwick/README.md share/doc/tarnwick/copyright
               share/doc/tarnwick/changelog.gz share/doc/tarnwick/examples/tarnwick.cron
               share/doc/tarnwick/examples/tarnwick-node1.service
               share/doc/tarnwick/examples/tarnwick-node1.timer
               share/doc/tarnwick/examples/main-menu-all-nodes.sh share/lintian/overrides/tarnwick)

# makeDebianPackage BUILD: runs cpack in BUILD and sets deb to the one tarnwick_*.deb it made.
# Every file, the archives in the package and the package itself carry the tree's time
# (sourceDateEpoch), so that one commit gives the same package wherever it is built.
makeDebianPackage() {
  local build="$1"
  rm -f "$build"/tarnwick_*.deb
  (cd "$build" && SOURCE_DATE_EPOCH="$(sourceDateEpoch)" cpack -G DEB >/dev/null)
  local debs=("$build"/tarnwick_*.deb)
  if [ ! -f "${debs[0]}" ] || [ ${#debs[@]} -ne 1 ]; then
    fail "cpack made no single tarnwick_*.deb in $build"
  fi
  deb="${debs[0]}"
}

# checkDebianPackage DEB ARCHITECTURE: the control file names ARCHITECTURE, every file is root's,
# it holds the files README says it installs, and lintian finds no error or warning.
checkDebianPackage() {
  local deb="$1" architecture="$2"
  dpkg-deb --info "$deb"
  local contents
  contents="$(dpkg-deb --contents "$deb")"
  printf '%s\n' "$contents"
  [ "$(dpkg-deb --field "$deb" Architecture)" = "$architecture" ] ||
    fail "$deb is for $(dpkg-deb --field "$deb" Architecture), not $architecture"
  [ -z "$(printf '%s\n' "$contents" | awk '$2 != "root/root"')" ] ||
    fail "files in $deb not owned by root:root"
  local file
  for file in "${packagedFiles[@]}"; do
    printf '%s\n' "$contents" | grep -q " \./usr/$file\$" || fail "$deb holds no /usr/$file"
  done
  [ "$(dpkg-deb --field "$deb" Suggests)" = bash-completion ] || fail "$deb does not suggest bash-completion"
  lintian --fail-on error,warning --display-info "$deb"
}
