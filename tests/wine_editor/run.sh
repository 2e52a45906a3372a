#!/usr/bin/env bash
# The Windows DLL's editor in a real Win32 window under wine. Builds the win64 preset's KT27G_x64.dll,
# the Linux build's KT27G.so, the Win32 test host (mingw-w64) and the Linux reference (X11); then, on the
# X display ($DISPLAY, or a private Xvfb through xvfb-run) and in a wine prefix of this run's own, the
# host opens the DLL's editor, saves what its window shows and checks the drag traffic and the editor's
# lifecycle, and the reference saves the Linux build's editor from an X11 window. The two screenshots
# must be equal pixel for pixel (both present the same software surface), and equal to the committed
# default panel. One "PASS name" / "FAIL name: why" line per check, then "N passed, N failed"; the exit
# code is non-zero on any failure.
#
# Installs nothing. Build directories default to $FERROX_BUILD_ROOT/win64, $FERROX_BUILD_ROOT/linux and
# $FERROX_BUILD_ROOT/wine-editor (FERROX_BUILD_ROOT defaults to build/), or --win64-dir, --linux-dir and
# --build-dir. --screenshot FILE.png also saves a picture of the host's whole window under wine, frame
# and caption included, as a PNG.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/tests/wine_editor
build_root=${FERROX_BUILD_ROOT:-$root/build}
win64_dir=$build_root/win64
linux_dir=$build_root/linux
build_dir=$build_root/wine-editor
jobs=${FERROX_JOBS:-$(nproc 2>/dev/null || echo 2)}
screenshot=""
screenshot_2x=""

usage() {
  echo "usage: $0 [--win64-dir DIR] [--linux-dir DIR] [--build-dir DIR] [--jobs N] [--screenshot FILE.png]" \
       "[--screenshot-2x FILE.png]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --win64-dir) win64_dir=$2 ;;
    --linux-dir) linux_dir=$2 ;;
    --build-dir) build_dir=$2 ;;
    --jobs) jobs=$2 ;;
    --screenshot) screenshot=$2 ;;
    --screenshot-2x) screenshot_2x=$2 ;;
    *) usage ;;
  esac
  shift 2
done
. "$root/tests/lib/check_runner.sh"
win64_dir=$(absolute "$win64_dir") linux_dir=$(absolute "$linux_dir") build_dir=$(absolute "$build_dir")
[ -n "$screenshot" ] && screenshot=$(absolute "$screenshot")
[ -n "$screenshot_2x" ] && screenshot_2x=$(absolute "$screenshot_2x")


python=/usr/bin/python3
missing=()
for tool in cmake make g++ x86_64-w64-mingw32-g++-posix /usr/lib/wine/wine64 wineserver "$python" timeout; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ -z "${DISPLAY:-}" ] && ! command -v xvfb-run >/dev/null; then missing+=(xvfb-run); fi
"$python" -c 'import cairo, numpy' 2>/dev/null || missing+=(python3-cairo/python3-numpy)
if [ ${#missing[@]} -gt 0 ]; then
  fail tools "missing ${missing[*]} (Debian: g++-mingw-w64-x86-64-posix wine64 xvfb libx11-dev python3-cairo python3-numpy)"
  finish
fi
pass tools

log_dir=$build_dir/logs
mkdir -p "$log_dir"


cd "$root"
ok=1
build win64 "$win64_dir" --preset win64 -- --target KT27G || ok=0
build linux "$linux_dir" --preset linux -- --target KT27G || ok=0
build host-x64 "$build_dir/x64" -S "$here" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" || ok=0
build reference-native "$build_dir/native" -S "$here" -DCMAKE_BUILD_TYPE=Release || ok=0
[ "$ok" -eq 1 ] || finish

dll=$(find "$win64_dir" -name KT27G_x64.dll -print -quit)
so=$(find "$linux_dir" -name KT27G.so -print -quit)
[ -n "$dll" ] || { fail win64/built "no KT27G_x64.dll in $win64_dir"; finish; }
[ -n "$so" ] || { fail linux/built "no KT27G.so in $linux_dir"; finish; }

work=$(mktemp -d "$build_dir/run.XXXXXX")
cleanup() {
  WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

steps=(bash "$here/display_steps.sh" "$work" "$build_dir/x64/editor_host.exe" "$dll" \
       "$build_dir/native/linux-reference" "$so" "$build_dir/x64/dpi_host.exe")
if [ -n "${DISPLAY:-}" ]; then
  timeout -k 10 480 "${steps[@]}" >"$log_dir/display.log" 2>&1
else
  timeout -k 10 480 xvfb-run -a -s "-screen 0 1280x1024x24" "${steps[@]}" >"$log_dir/display.log" 2>&1
fi
display_rc=$?

# tally PREFIX STEP: the step's PASS/FAIL lines under PREFIX; a step that ended badly without saying
# why (a crash, a timeout) is a failure of its own.
tally() {
  local prefix=$1 out=$work/$2.out rcfile=$work/$2.rc lines rc
  if [ ! -f "$rcfile" ]; then
    fail "$prefix" "did not run (display steps exited with $display_rc: $(tail -n 2 "$log_dir/display.log" | tr '\n' ' '))"
    return
  fi
  rc=$(cat "$rcfile")
  lines=$(tr -d '\r' <"$out" | grep -E '^(PASS|FAIL) ' | sed -E "s#^(PASS|FAIL) #\1 $prefix/#")
  [ -n "$lines" ] && echo "$lines"
  passed=$((passed + $(grep -c '^PASS ' <<<"$lines")))
  failed=$((failed + $(grep -c '^FAIL ' <<<"$lines")))
  if [ "$rc" -ne 0 ] && ! grep -q '^FAIL ' <<<"$lines"; then
    local why="exited with $rc"
    [ "$rc" -eq 124 ] && why="timed out"
    fail "$prefix/exit" "$why: $(tr -d '\r' <"$out" | grep -vE '^(PASS|FAIL) ' | tail -n 3 | tr '\n' ' ')"
  fi
}

if [ -f "$work/wineboot.rc" ] && [ "$(cat "$work/wineboot.rc")" -eq 0 ]; then
  pass wine-prefix
else
  fail wine-prefix "wineboot failed: $(tail -n 2 "$work/wineboot.out" 2>/dev/null | tr '\n' ' ')"
fi
tally win64/editor windows
tally win64/editor-192dpi dpi
tally win64/editor-192dpi-unaware dpi-unaware
tally linux/editor linux

compare() {  # compare NAME A B
  local result
  if [ ! -f "$2" ] || [ ! -f "$3" ]; then
    fail "$1" "no screenshot$([ -f "$2" ] || echo " $(basename "$2")")$([ -f "$3" ] || echo " $(basename "$3")")"
    return
  fi
  result=$("$python" "$here/compare_shots.py" compare "$2" "$3")
  if [ $? -eq 0 ]; then pass "$1: $result"; else fail "$1" "$result"; fi
}
compare windows-equals-linux "$work/windows.ppm" "$work/linux.ppm"
# Both sides drawing nothing, or the same wrong thing, would agree with each other: the committed
# render of the default panel tells.
compare windows-equals-default-panel "$work/windows.ppm" "$root/tests/editor/golden/panel_default.png"
compare windows-192dpi-equals-2x-panel "$work/windows-2x.ppm" "$root/tests/editor/golden/panel_default_x2.png"
compare windows-192dpi-unaware-equals-default-panel "$work/windows-unaware.ppm" \
  "$root/tests/editor/golden/panel_default.png"

if [ -n "$screenshot" ] && [ -f "$work/windows-whole.ppm" ]; then
  if "$python" "$here/compare_shots.py" png "$work/windows-whole.ppm" "$screenshot"; then
    echo "saved the picture of the window under wine as $screenshot"
  else
    fail screenshot-file "cannot write $screenshot"
  fi
fi
if [ -n "$screenshot_2x" ] && [ -f "$work/windows-2x-whole.ppm" ]; then
  if "$python" "$here/compare_shots.py" png "$work/windows-2x-whole.ppm" "$screenshot_2x"; then
    echo "saved the picture of the window at 192 DPI under wine as $screenshot_2x"
  else
    fail screenshot-2x-file "cannot write $screenshot_2x"
  fi
fi
finish
