# Sourced by the check runners (tests/wine/run.sh, tests/wine_editor/run.sh): the "PASS name" and
# "FAIL name: why" lines and their count, absolute paths, and the builds they make. A runner sets
# $jobs, and $log_dir before its first build.

passed=0
failed=0
skipped=0
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }
# A check that could not be made for a reason outside the project (a peer host's own crash): neither
# passed nor failed, and said so in the summary.
skip() { echo "SKIP $1: $2"; skipped=$((skipped + 1)); }
finish() {
  echo "$passed passed, $failed failed$([ "$skipped" -gt 0 ] && echo ", $skipped skipped")"
  [ "$failed" -eq 0 ]
  exit
}

absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }

# build NAME DIR CONFIGURE_ARGS... -- BUILD_ARGS...: configure and build, warnings counting as failures.
build() {
  local name=$1 dir=$2 configure=() rest=()
  shift 2
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do configure+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  rest=("$@")
  local log=$log_dir/build-$name.log
  if ! cmake "${configure[@]}" -B "$dir" -DFERROX_WERROR=ON >"$log" 2>&1; then
    fail "build/$name" "configure failed: $(grep -m1 -i 'error' "$log")"
    return 1
  fi
  if ! cmake --build "$dir" -j "$jobs" "${rest[@]}" >>"$log" 2>&1; then
    fail "build/$name" "$(grep -m1 -E 'error|Error' "$log")"
    return 1
  fi
  if grep -q 'warning:' "$log"; then
    fail "build/$name" "warnings: $(grep -m1 'warning:' "$log")"
    return 1
  fi
  pass "build/$name"
}
