#!/usr/bin/env bash
# Builds tarnwick (preset release) and jumps the bundled sample node to the files menu, on a
# scratch copy.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

bash "$root/scripts/install-deps.sh" build
(cd "$root" && configurePreset release && cmake --build --preset release --target tarnwick >/dev/null)

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp -R "$root/sample/node1" "$scratch/node1"
record="$scratch/node1/NWORK/DOORS.TMP"

echo "Bytes 28-29 of node1/NWORK/DOORS.TMP before: $(menuCodeBytes "$record")"
cd "$scratch"
"$root/build/release/tarnwick" node1 files
echo "Exit status: $?"
echo "Bytes 28-29 after:  $(menuCodeBytes "$record")"
# cmp exits 1 when the files differ, which is what a jump does: only its listing is wanted.
changes="$(cmp -l "$root/sample/node1/NWORK/DOORS.TMP" "$record")" || [ $? -eq 1 ]
printf '%s\n' "$changes" | awk 'NF {printf "changed: byte %d\n", $1 - 1}'
isFilesJump "$root/sample/node1/NWORK/DOORS.TMP" "$record" || fail "the sample jump was not made"
