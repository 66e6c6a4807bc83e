# Sourced by scripts/package.sh and scripts/release.sh, after scripts/lib.sh: makes the Debian
# package of one build tree and checks it.

# makeDebianPackage BUILD: runs cpack in BUILD and sets deb to the one tarnwick_*.deb it made.
makeDebianPackage() {
  local build="$1"
  rm -f "$build"/tarnwick_*.deb
  (cd "$build" && cpack -G DEB >/dev/null)
  local debs=("$build"/tarnwick_*.deb)
  [ -f "${debs[0]}" ] && [ ${#debs[@]} -eq 1 ] || fail "cpack made no single tarnwick_*.deb in $build"
  deb="${debs[0]}"
}

# checkDebianPackage DEB ARCHITECTURE: the control file names ARCHITECTURE, every file is root's,
# it holds /usr/bin/tarnwick and its bash completion, and lintian finds no error (warnings are
# listed but do not stop it).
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
  printf '%s\n' "$contents" | grep -q ' \./usr/bin/tarnwick$' || fail "$deb holds no /usr/bin/tarnwick"
  printf '%s\n' "$contents" | grep -q ' \./usr/share/bash-completion/completions/tarnwick$' ||
    fail "$deb holds no /usr/share/bash-completion/completions/tarnwick"
  lintian --fail-on error --display-info "$deb"
}
