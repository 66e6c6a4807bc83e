#!/usr/bin/env bash
# The lint job: clang-format over every C and C++ source of the tree, clang-tidy (.clang-tidy: the
# style guide's names and a few bug-finding checks) over the native build's and the Windows
# build's compile databases, and shellcheck over the scripts. Fails on any finding.
# The two builds are configured in trees of their own (build/lint-*), never built, so that the
# job can run beside the others.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$root"
bash scripts/install-deps.sh lint

step "clang-format"
mapfile -t sources < <(git ls-files '*.cpp' '*.hpp' '*.c' '*.h')
clang-format --dry-run --Werror "${sources[@]}"
echo "${#sources[@]} files formatted as .clang-format says"

# tidy BUILD FILES [ARGUMENT...]: clang-tidy over the files of BUILD's compile database whose path
# matches the regular expression FILES, each ARGUMENT given to the compiler too.
tidy() {
  local build="$1" files="$2"
  shift 2
  local arguments=()
  for argument in "$@"; do
    arguments+=("-extra-arg=$argument")
  done
  if ! run-clang-tidy -quiet -p "$build" -j "$(buildJobs)" "${arguments[@]}" "$files" \
    >"$build/clang-tidy.log" 2>&1; then
    grep -E '(warning|error):' "$build/clang-tidy.log" | sort -u >&2 || cat "$build/clang-tidy.log" >&2
    fail "clang-tidy found the above in $build"
  fi
  echo "clang-tidy: no finding in $build"
}

step "clang-tidy, the native build"
cmake --preset default -B build/lint-default >/dev/null
tidy build/lint-default "$root/(src|tests|fuzz)/"

step "clang-tidy, the Windows build"
cmake --preset windows -B build/lint-windows >/dev/null
# clang finds MinGW-w64's C library by the target, but not the C++ library of its posix thread
# model, which is given by hand.
cxx="$(sed -n 's/^ *"command": "\([^ ]*g++[^ ]*\) .*/\1/p' build/lint-windows/compile_commands.json | head -n 1)"
library="$(dirname "$("$cxx" -print-libgcc-file-name)")/include/c++"
[ -d "$library" ] || fail "no C++ library headers for $cxx at $library"
tidy build/lint-windows "$root/(src/platform/windows|tests/windows|tests/platform)/" \
  --target=x86_64-w64-mingw32 "-isystem$library" "-isystem$library/x86_64-w64-mingw32" \
  "-isystem$library/backward"

step "shellcheck"
scripts=(scripts/*.sh bench/*.sh .ci/run packaging/examples/*.sh)
shellcheck -x -P SCRIPTDIR:scripts "${scripts[@]}"
echo "shellcheck: no finding in ${#scripts[@]} scripts"
