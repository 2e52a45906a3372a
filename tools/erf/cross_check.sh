#!/bin/sh
# Builds erf_bits for Linux x86-64 (with its AVX2 path), Windows x64 and Windows x86 (SSE2 math), runs
# the Windows programs under wine and checks that all three print the same bits. -O3 and the fp flags
# of the Release builds (cmake/FerroxFlags.cmake).
#   tools/erf/cross_check.sh [BUILD_DIR] [RANDOM_COUNT]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-/work/build/erf-cross}
count=${2:-100000}
mkdir -p "$out"
# a wine prefix of our own, created at the first run (about 20 s)
export WINEPREFIX="${WINEPREFIX:-$out/wineprefix}"
flags="-std=c++17 -O3 -ffp-contract=off -fno-fast-math -Wall -Wextra -I$root"
src="$root/tools/erf/erf_bits.cpp $root/dsp/erf.cpp"

g++ $flags -DFERROX_ERF_HAS_AVX2 -c "$root/dsp/erf.cpp" -o "$out/erf_linux.o"
g++ $flags -mavx2 -mno-fma -c "$root/dsp/erf_avx2.cpp" -o "$out/erf_avx2_linux.o"
g++ $flags "$root/tools/erf/erf_bits.cpp" "$out/erf_linux.o" "$out/erf_avx2_linux.o" -o "$out/erf_bits_linux"
x86_64-w64-mingw32-g++-posix $flags -static $src -o "$out/erf_bits_win64.exe"
i686-w64-mingw32-g++-posix $flags -msse2 -mfpmath=sse -static $src -o "$out/erf_bits_win32.exe"

"$out/erf_bits_linux" "$count" > "$out/linux.txt"
WINEDEBUG=-all /usr/lib/wine/wine64 "$out/erf_bits_win64.exe" "$count" | tr -d '\r' > "$out/win64.txt"
WINEDEBUG=-all /usr/lib/wine/wine "$out/erf_bits_win32.exe" "$count" | tr -d '\r' > "$out/win32.txt"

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
