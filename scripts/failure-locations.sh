#!/usr/bin/env bash
# The failure-location table has one source for each of its columns: the addresses are the
# program's own (src/common/step_locations.hpp, in the order declared there), and what each one
# means is written once, in the man page's Addresses table (packaging/tarnwick.1). README's table
# is written from the man page's.
# Usage: scripts/failure-locations.sh           rewrites README's table from the man page's
#        scripts/failure-locations.sh --check   fails unless the man page lists exactly the code's
#                                                addresses in the code's order, each row fits a
#                                                man page 80 columns wide, and README's table is
#                                                the one written from the man page's
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
code="$root/src/common/step_locations.hpp"
man="$root/packaging/tarnwick.1"
readme="$root/README.md"
header='| address | step |'

fail() { echo "scripts/failure-locations.sh: $*" >&2; exit 1; }

# Under .SS, with the address column 9 wide and tbl's gap of 3, a wider description makes
# `MANWIDTH=80 man` warn that the table is wider than the line.
widest=59

# The code's addresses, SEGMENT:OFFSET in capitals, one a line.
codeAddresses() {
  grep -o '{0x[0-9A-Fa-f]\{4\}, 0x[0-9A-Fa-f]\{4\}}' "$code" |
    sed 's/{0x\(....\), 0x\(....\)}/\1:\2/' | tr a-f A-F
}

# The man page's rows, "ADDRESS<TAB>DESCRIPTION", from the table of its Addresses section.
manRows() {
  sed -n '/^\.SS Addresses$/,/^\.TE$/p' "$man" | grep -E $'^[0-9A-F]{4}:[0-9A-F]{4}\t' || true
}

# README's table as it must be: the man page's rows, DOORS.TMP written as code.
readmeTableFromMan() {
  printf '%s\n|---|---|\n' "$header"
  manRows | while IFS=$'\t' read -r address description; do
    printf '| %s | %s |\n' "$address" "${description//DOORS.TMP/\`DOORS.TMP\`}"
  done
}

# README's table as it is: from its header line to the last line of the table.
readmeTable() {
  awk -v header="$header" '$0 == header {inTable = 1} inTable && !/^\|/ {exit} inTable {print}' "$readme"
}

expectedAddresses="$(codeAddresses)"
[ -n "$expectedAddresses" ] || fail "no step locations found in src/common/step_locations.hpp"
rows="$(manRows)"
[ -n "$rows" ] || fail "packaging/tarnwick.1 has no address table under .SS Addresses"
grep -qxF "$header" "$readme" || fail "README.md has no table headed '$header'"

if [ "${1:-}" != --check ]; then
  [ $# -eq 0 ] || fail "usage: scripts/failure-locations.sh [--check]"
  start="$(grep -nxF "$header" "$readme" | head -n 1 | cut -d: -f1)"
  length="$(readmeTable | wc -l)"
  written="$(mktemp)"
  trap 'rm -f "$written"' EXIT
  { head -n "$((start - 1))" "$readme"; readmeTableFromMan; tail -n "+$((start + length))" "$readme"; } >"$written"
  cat "$written" >"$readme"
fi

diff -u --label 'src/common/step_locations.hpp' --label 'packaging/tarnwick.1' \
  <(printf '%s\n' "$expectedAddresses") <(printf '%s\n' "$rows" | cut -f1) >&2 ||
  fail "the man page's address table does not list the code's step locations, in the code's order"
while IFS=$'\t' read -r address description; do
  case "$description" in
    '' | *$'\t'* | *\\* | [.\']*) fail "packaging/tarnwick.1, $address: the description must be plain text" ;;
  esac
  LC_ALL=C grep -q '^[ -~]*$' <<<"$description" || fail "packaging/tarnwick.1, $address: not plain ASCII"
  [ "${#description}" -le "$widest" ] ||
    fail "packaging/tarnwick.1, $address: ${#description} characters, wider than the 80-column page allows ($widest)"
done <<<"$rows"
diff -u --label 'README.md' --label 'written from packaging/tarnwick.1' \
  <(readmeTable) <(readmeTableFromMan) >&2 ||
  fail "README's failure-location table is not the man page's: run scripts/failure-locations.sh"
echo "The failure locations: $(printf '%s\n' "$expectedAddresses" | wc -l) in the code, the man page and README"
