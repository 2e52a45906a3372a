#!/usr/bin/env bash
# Builds the state-chunk fuzzer with Debian's clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in a build directory of its own, seeds it with both editions' default chunks and runs it for a
# bounded number of executions. Prints PASS/FAIL lines and ends with "N passed, N failed".
#   tools/fuzz/run.sh [RUNS]      RUNS defaults to 200000
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
runs=${1:-200000}
build=${FERROX_BUILD_ROOT:-$root/build}/fuzz
jobs=${FERROX_JOBS:-$(nproc 2>/dev/null || echo 2)}
clang=${FERROX_FUZZ_CLANG:-clang-14}
passed=0
failed=0
mkdir -p "$build"

if ! command -v "$clang" >/dev/null || ! command -v "${clang/clang/clang++}" >/dev/null; then
  echo "FAIL chunk fuzzer: $clang not installed"; echo "0 passed, 1 failed"; exit 1
fi
if ! cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER="$clang" -DCMAKE_CXX_COMPILER="${clang/clang/clang++}" \
      -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
      -DFERROX_SANITIZE=address,undefined -DFERROX_FUZZ=ON -DFERROX_BUILD_BENCH=OFF >"$build/configure.log" 2>&1 ||
   ! cmake --build "$build" --target chunk_fuzzer -j "$jobs" >"$build/build.log" 2>&1; then
  echo "FAIL chunk fuzzer: build failed (see $build/*.log)"
  tail -n 20 "$build/build.log" 2>/dev/null || tail -n 20 "$build/configure.log"
  echo "0 passed, 1 failed"; exit 1
fi

# Seeds: edition byte (bit 0: 0 with editor, 1 plain), then the default chunk of each edition.
corpus=$build/corpus
mkdir -p "$corpus"
half='\x00\x00\x00\x3f'; zero='\x00\x00\x00\x00'; one='\x00\x00\x80\x3f'; vuref='\x00\x00\x20\x3f'
seven="$half$half$half$half$half$half$half"
printf "\x00$seven$zero$zero$half$vuref$zero$one$one$one$one$zero" >"$corpus/default-with-editor"
printf "\x01$seven$zero$zero$half$one$one$one$zero" >"$corpus/default-plain"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
log=$build/fuzz.log
(cd "$build" && ./tests/stress/chunk_fuzzer -runs="$runs" -seed=1 -max_len=4096 -print_final_stats=1 "$corpus") >"$log" 2>&1
status=$?
executions=$(grep -E '^stat::number_of_executed_units:' "$log" | awk '{print $2}')
if [ "$status" -eq 0 ] && [ -n "$executions" ]; then
  echo "PASS chunk fuzzer: $executions executions, no sanitizer report, every restore left valid parameters and finite audio"
  passed=$((passed + 1))
else
  echo "FAIL chunk fuzzer: exit $status (see $log)"
  grep -E 'ERROR|runtime error|chunk fuzzer:|SUMMARY' "$log" | head -n 20
  failed=$((failed + 1))
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
