# Sourced by the cross-platform bit checks (tools/erf/cross_check.sh, tools/libm/cross_check.sh), which
# set $root (the source tree) and $out (their build folder) first: the compilers and flags of the three
# targets, and the wine launchers of the Windows programs.
mkdir -p "$out"
# a wine prefix of our own, created at the first run (about 20 s)
export WINEPREFIX="${WINEPREFIX:-$out/wineprefix}"
# -O3 and the fp flags of the Release builds (cmake/FerroxFlags.cmake); Windows x86 with SSE2 math
flags="-std=c++17 -O3 -ffp-contract=off -fno-fast-math -Wall -Wextra -I$root"
cxx_linux=g++
cxx_win64=x86_64-w64-mingw32-g++-posix
cxx_win32=i686-w64-mingw32-g++-posix
flags_win64="-static"
flags_win32="-msse2 -mfpmath=sse -static"
run_win64() { WINEDEBUG=-all /usr/lib/wine/wine64 "$@"; }
run_win32() { WINEDEBUG=-all /usr/lib/wine/wine "$@"; }
