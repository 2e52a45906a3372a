#!/usr/bin/env bash
# Cross-builds the Win32 back-end check (tests/os/win32_check) with mingw-w64 and runs it under wine on
# the X display ($DISPLAY, or a private Xvfb through xvfb-run). usage: run_win32_check.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:?usage: $0 BUILD_DIR}
for tool in x86_64-w64-mingw32-g++-posix wine; do
  command -v "$tool" >/dev/null || { echo "FAIL tools: $tool missing (Debian: g++-mingw-w64-x86-64-posix wine)"; exit 1; }
done
cmake -S "$here/win32_check" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >"$build.configure.log" 2>&1 &&
  cmake --build "$build" -j "${FERROX_JOBS:-4}" >"$build.build.log" 2>&1 ||
  { echo "FAIL build (see $build.*.log)"; tail -n 20 "$build.build.log" 2>/dev/null; exit 1; }

export WINEPREFIX=$build/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
check=(timeout 300 wine "$build/win32_window_check.exe")
if [ -n "${DISPLAY:-}" ]; then
  "${check[@]}"
else
  command -v xvfb-run >/dev/null || { echo "FAIL tools: no DISPLAY and no xvfb-run"; exit 1; }
  xvfb-run -a -s "-screen 0 640x480x24" "${check[@]}"
fi
status=$?
wineserver -k >/dev/null 2>&1
exit $status
