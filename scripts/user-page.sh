#!/usr/bin/env bash
# The user's page that the archives and the package carry is written from README.md: README
# without what only the source tree has (between the lines "<!-- source tree -->" and
# "<!-- end source tree -->": the two commands at the top, the build from the sources, pointers
# to files of the tree) and without its other comment lines. README's examples are the files of
# packaging/examples/, each shown in the fenced block after a line "<!-- example FILE -->".
# Usage: scripts/user-page.sh              rewrites README's example blocks from the files
#        scripts/user-page.sh --write PAGE  writes the user's page to PAGE
#        scripts/user-page.sh --check       fails unless every example file is shown in README
#                                           as it is, the source-tree parts are closed, and the
#                                           user's page is plain ASCII that names no file of
#                                           the source tree
set -euo pipefail
source "$(dirname "$0")/lib.sh"
readme="$root/README.md"
examples="$root/packaging/examples"

# README with each example's block holding the file's text.
readmeWithExamples() {
  awk -v dir="$examples" '
    function fail(message) { print "README.md:" NR ": " message > "/dev/stderr"; failed = 1; exit 1 }
    skipping && /^```$/ { skipping = 0 }
    skipping { next }
    { print }
    wanted != "" {
      if ($0 !~ /^```/) fail("no fenced block after the marker of " wanted)
      while ((getline line < (dir "/" wanted)) > 0) print line
      close(dir "/" wanted)
      wanted = ""
      skipping = 1
      next
    }
    /^<!-- example [^ ]+ -->$/ { wanted = $3 }
    END { if (!failed && (wanted != "" || skipping)) fail("the last example block is not closed") }
  ' "$readme"
}

# The user's page: README without the source-tree parts and its comment lines, runs of empty
# lines made one.
userPage() {
  awk '
    /^<!-- source tree -->$/ { if (inTree) exit 1; inTree = 1; next }
    /^<!-- end source tree -->$/ { if (!inTree) exit 1; inTree = 0; next }
    inTree || /^<!-- .* -->$/ { next }
    { print }
    END { if (inTree) exit 1 }
  ' "$readme" | cat -s
}

case "${1:-}" in
  "")
    [ $# -eq 0 ] || fail "usage: scripts/user-page.sh [--write PAGE | --check]"
    written="$(readmeWithExamples)"
    printf '%s\n' "$written" >"$readme"
    exit 0
    ;;
  --write)
    [ $# -eq 2 ] || fail "usage: scripts/user-page.sh --write PAGE"
    page="$(userPage)" || fail "README.md: a source-tree part is not opened and closed in turn"
    printf '%s\n' "$page" >"$2"
    exit 0
    ;;
  --check) [ $# -eq 1 ] || fail "usage: scripts/user-page.sh --check" ;;
  *) fail "usage: scripts/user-page.sh [--write PAGE | --check]" ;;
esac

for file in "$examples"/*; do
  grep -qxF "<!-- example $(basename "$file") -->" "$readme" ||
    fail "README.md does not show packaging/examples/$(basename "$file") (a line <!-- example $(basename "$file") --> before its block)"
done
diff -u --label README.md --label 'written from packaging/examples' "$readme" <(readmeWithExamples) >&2 ||
  fail "README's examples are not the files of packaging/examples: run scripts/user-page.sh"
page="$(userPage)" || fail "README.md: a source-tree part is not opened and closed in turn"
if LC_ALL=C grep -n '[^[:print:][:space:]]' <<<"$page" >&2; then
  fail "the user's page is not plain ASCII (the lines above): README.txt must read the same in any code page"
fi
if grep -nE '<!--|(^|[^[:alnum:]_./-])(bench|build|cmake|docs|fuzz|packaging|sample|scripts|src|tests)/' <<<"$page" >&2; then
  fail "the user's page names the source tree (the lines above): put those in a source-tree part of README.md"
fi
echo "The user's page: $(wc -l <<<"$page") lines written from README.md, $(find "$examples" -type f | wc -l) examples shown as they are"
