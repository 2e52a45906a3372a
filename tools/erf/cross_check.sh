#!/bin/sh
# Builds erf_bits for Linux x86-64 (with its AVX2 path), Windows x64 and Windows x86 (SSE2 math), runs
# the Windows programs under wine and checks that all three print the same bits. -O3 and the fp flags
# of the Release builds (cmake/FerroxFlags.cmake).
#   tools/erf/cross_check.sh [BUILD_DIR] [RANDOM_COUNT]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-/work/build/erf-cross}
count=${2:-100000}
. "$root/tools/numeric_check/cross_toolchains.sh"
src="$root/tools/erf/erf_bits.cpp $root/dsp/math/erf.cpp"

$cxx_linux $flags -DFERROX_ERF_HAS_AVX2 -c "$root/dsp/math/erf.cpp" -o "$out/erf_linux.o"
$cxx_linux $flags -mavx2 -mno-fma -c "$root/dsp/math/erf_avx2.cpp" -o "$out/erf_avx2_linux.o"
$cxx_linux $flags "$root/tools/erf/erf_bits.cpp" "$out/erf_linux.o" "$out/erf_avx2_linux.o" -o "$out/erf_bits_linux"
$cxx_win64 $flags $flags_win64 $src -o "$out/erf_bits_win64.exe"
$cxx_win32 $flags $flags_win32 $src -o "$out/erf_bits_win32.exe"

"$out/erf_bits_linux" "$count" > "$out/linux.txt"
run_win64 "$out/erf_bits_win64.exe" "$count" | tr -d '\r' > "$out/win64.txt"
run_win32 "$out/erf_bits_win32.exe" "$count" | tr -d '\r' > "$out/win32.txt"

lines=$(wc -l < "$out/linux.txt")
status=0
for target in win64 win32; do
    if cmp -s "$out/linux.txt" "$out/$target.txt"; then
        echo "$target: $lines inputs, bits identical to linux"
    else
        echo "$target: differs from linux:"; diff "$out/linux.txt" "$out/$target.txt" | head -5; status=1
    fi
done
# scalar and array columns must agree on every line as well
if awk '$2 != $3 { bad = 1 } END { exit bad }' "$out/linux.txt"; then
    echo "linux: scalar and array bits identical on all $lines inputs"
else
    echo "linux: scalar and array differ"; status=1
fi
exit $status
