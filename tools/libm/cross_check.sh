#!/bin/sh
# Builds libm_bits and design_bits for Linux x86-64, Windows x64 and Windows x86 (SSE2 math), runs the
# Windows programs under wine and checks that all three write the same bits: the functions on edge and
# random inputs, and the designed coefficients over a grid of settings and sample rates. -O3 and the fp
# flags of the Release builds (cmake/FerroxFlags.cmake).
#   tools/libm/cross_check.sh [BUILD_DIR] [RANDOM_COUNT_PER_FUNCTION]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-/work/build/libm-cross}
count=${2:-1000000}
. "$root/tools/numeric_check/cross_toolchains.sh"
math="$root/dsp/math/exponential.cpp $root/dsp/math/trigonometric.cpp"
designs="$root/dsp/coefficient_control.cpp $root/dsp/filter_designs.cpp"

build() {  # compiler, extra flags, suffix
    "$1" $flags $2 "$root/tools/libm/libm_bits.cpp" $math -o "$out/libm_bits$3"
    "$1" $flags $2 "$root/tools/libm/design_bits.cpp" $designs $math -o "$out/design_bits$3"
}
build $cxx_linux "" _linux
build $cxx_win64 "$flags_win64" _win64.exe
build $cxx_win32 "$flags_win32" _win32.exe

"$out/libm_bits_linux" "$out/functions_linux.bin" "$count"
"$out/design_bits_linux" "$out/designs_linux.bin"
run_win64 "$out/libm_bits_win64.exe" "$out/functions_win64.bin" "$count" > /dev/null
run_win64 "$out/design_bits_win64.exe" "$out/designs_win64.bin" > /dev/null
run_win32 "$out/libm_bits_win32.exe" "$out/functions_win32.bin" "$count" > /dev/null
run_win32 "$out/design_bits_win32.exe" "$out/designs_win32.bin" > /dev/null

status=0
for what in functions designs; do
    size=$(wc -c < "$out/${what}_linux.bin")
    for target in win64 win32; do
        if cmp -s "$out/${what}_linux.bin" "$out/${what}_$target.bin"; then
            echo "$target $what: $size bytes, bits identical to linux"
        else
            echo "$target $what: differs from linux: $(cmp "$out/${what}_linux.bin" "$out/${what}_$target.bin" 2>&1 | head -1)"
            status=1
        fi
    done
done
exit $status
