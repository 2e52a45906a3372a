#!/usr/bin/env bash
# Builds the RealtimeSanitizer suite with Debian's clang 19 in a build directory of its own and runs it.
# Prints PASS/FAIL lines and ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${FERROX_BUILD_ROOT:-$root/build}/rtsan
jobs=${FERROX_JOBS:-$(nproc 2>/dev/null || echo 2)}
clang=${FERROX_RTSAN_CLANG:-clang-19}
mkdir -p "$build"

if ! command -v "$clang" >/dev/null || ! command -v "${clang/clang/clang++}" >/dev/null; then
  echo "FAIL rtsan: $clang not installed"; echo "0 passed, 1 failed"; exit 1
fi
if ! cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER="$clang" -DCMAKE_CXX_COMPILER="${clang/clang/clang++}" \
      -DFERROX_RTSAN=ON -DFERROX_BUILD_BENCH=OFF >"$build/configure.log" 2>&1 ||
   ! cmake --build "$build" --target rtsan_tests -j "$jobs" >"$build/build.log" 2>&1; then
  echo "FAIL rtsan: build failed (see $build/*.log)"
  tail -n 20 "$build/build.log" 2>/dev/null || tail -n 20 "$build/configure.log"
  echo "0 passed, 1 failed"; exit 1
fi

log=$build/rtsan.log
"$build/tests/stress/rtsan_tests" >"$log" 2>&1
status=$?
passed=$(grep -cE '^\[       OK \]' "$log")
failed=$(grep -cE '^\[  FAILED  \] [A-Za-z]' "$log")
grep -E '^\[       OK \]' "$log" | sed -E 's/^\[       OK \] ([^ ]+).*/PASS rtsan \1/'
grep -E '^\[  FAILED  \] [A-Za-z]' "$log" | sed -E 's/^\[  FAILED  \] ([^ ]+).*/FAIL rtsan \1/'
if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
  # A violation ends the process with its report instead of a test result.
  echo "FAIL rtsan: exit $status"; grep -A 12 'Real-time violation' "$log" | head -n 30
  failed=1
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
