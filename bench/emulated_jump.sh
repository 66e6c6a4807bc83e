# Sourced by bench/emulated.sh and bench/wine.sh: the jump against its floor under an emulator.
# timeEmulatedJump UNDER LABEL: in the current directory, which holds NODE1/NWORK, checks that
# "$emulator" "$tarnwick" and "$emulator" "$floor" each jump the sample node's record to the files
# menu, times them against each other ($repeats repeats of $rounds rounds, with "$out/runner"), and
# prints the table row LABEL with the medians and the ratios. UNDER names the emulator in messages.
# shellcheck shell=bash
# The names it reads (root, out, emulator, tarnwick, floor, repeats, rounds) are the sourcing
# script's.
# shellcheck disable=SC2154
timeEmulatedJump() {
  local under="$1" label="$2" program
  for program in "$tarnwick NODE1 FILES" "$floor NODE1"; do
    cp "$root/sample/node1/NWORK/DOORS.TMP" NODE1/NWORK/DOORS.TMP
    # shellcheck disable=SC2086
    "$emulator" $program </dev/null >/dev/null || fail "'$program' failed under $under"
    isFilesJump "$root/sample/node1/NWORK/DOORS.TMP" NODE1/NWORK/DOORS.TMP ||
      fail "'$program' did not make the jump under $under"
  done

  echo "Timing under $under: $repeats repeats of $rounds rounds ..." >&2
  "$out/runner" -r "$repeats" "$rounds" \
    tarnwick "$emulator" "$tarnwick" NODE1 FILES ::: \
    floor "$emulator" "$floor" NODE1 >"$out/times.txt"

  awk -v label="$label" '
    $1 == "median" && $2 == "tarnwick" { wall = $3; cpu = $4 }
    $1 == "ratio" && $2 == "tarnwick" && $3 == "floor" {
      ratios = sprintf("%.2f x floor (%.2f-%.2f) | %.2f x floor (%.2f-%.2f)", $4, $5, $6, $7, $8, $9)
    }
    END {
      if (wall == "" || ratios == "") { exit 1 }
      printf "| %s | %.2f ms | %.2f ms | %s | none (emulated) |  |\n", label, wall / 1e6, cpu / 1e6,
        ratios
    }' "$out/times.txt" || fail "no median or ratio in $out/times.txt"
}
