#!/usr/bin/env bash
# The Windows DLLs, checked on Linux: builds the win64 and win32 presets, the Linux plug-ins and the probe
# host (for Windows and natively), then for every DLL checks its PE file (machine, exports, imports,
# version resource) and, under wine, what a host sees of it and its output for a fixed input, which must
# equal the Linux build's of the same edition bit for bit. One "PASS name" / "FAIL name: why" line per
# check, then "N passed, N failed"; the exit code is non-zero on any failure.
#
# Installs nothing: scripts/test does. Build directories default to $FERROX_BUILD_ROOT/<preset>
# (FERROX_BUILD_ROOT defaults to build/); each can be given with --win64-dir, --win32-dir, --linux-dir
# and --probe-dir (the probe's three builds go below that one).
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build_root=${FERROX_BUILD_ROOT:-$root/build}
win64_dir=$build_root/win64
win32_dir=$build_root/win32
linux_dir=$build_root/linux
probe_dir=$build_root/wine-probe
jobs=${FERROX_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Our own erf and SSE2 arithmetic make every build compute the same bits: any difference fails.
tolerance=0

usage() {
  echo "usage: $0 [--win64-dir DIR] [--win32-dir DIR] [--linux-dir DIR] [--probe-dir DIR] [--jobs N]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --win64-dir) win64_dir=$2 ;;
    --win32-dir) win32_dir=$2 ;;
    --linux-dir) linux_dir=$2 ;;
    --probe-dir) probe_dir=$2 ;;
    --jobs) jobs=$2 ;;
    *) usage ;;
  esac
  shift 2
done

. "$root/tests/lib/check_runner.sh"
build_root=$(absolute "$build_root") win64_dir=$(absolute "$win64_dir") win32_dir=$(absolute "$win32_dir")
linux_dir=$(absolute "$linux_dir") probe_dir=$(absolute "$probe_dir")

# Counts the PASS/FAIL lines a checker printed; a checker that failed without saying why is a failure.
tally() {  # tally NAME EXIT_CODE OUTPUT_FILE
  local lines
  lines=$(grep -E '^(PASS|FAIL) ' "$3")
  [ -n "$lines" ] && echo "$lines"
  passed=$((passed + $(grep -c '^PASS ' <<<"$lines")))
  failed=$((failed + $(grep -c '^FAIL ' <<<"$lines")))
  if [ "$2" -ne 0 ] && ! grep -q '^FAIL ' <<<"$lines"; then
    fail "$1" "exited with $2: $(grep -vE '^(PASS|FAIL) ' "$3" | tr -d '\r' | tail -n 3 | tr '\n' ' ')"
  fi
}

wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine
python=/usr/bin/python3
missing=()
for tool in cmake make x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix x86_64-w64-mingw32-windres \
            i686-w64-mingw32-windres g++ "$wine64" "$wine32" wineserver "$python" timeout; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  fail tools "missing ${missing[*]} (Debian: g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 wine32:i386)"
  finish
fi
pass tools

mkdir -p "$build_root" "$probe_dir"
log_dir=$probe_dir/logs
mkdir -p "$log_dir"


cd "$root"
built_win64=0 built_win32=0 built_linux=0
build win64 "$win64_dir" --preset win64 && built_win64=1
build win32 "$win32_dir" --preset win32 && built_win32=1
build linux "$linux_dir" --preset linux -- --target KT27G KT27 && built_linux=1
probe_ok=1
build probe-native "$probe_dir/native" -S tests/wine -DCMAKE_BUILD_TYPE=Release || probe_ok=0
build probe-x64 "$probe_dir/x64" -S tests/wine -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" || probe_ok=0
build probe-x86 "$probe_dir/x86" -S tests/wine -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" || probe_ok=0
[ "$probe_ok" -eq 1 ] && [ "$built_linux" -eq 1 ] || finish

native_probe=$probe_dir/native/ferrox-probe
work=$(mktemp -d "$probe_dir/run.XXXXXX")

# One wine prefix for the whole run: creating one takes about 20 s.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
cleanup() {
  wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
if timeout 180 "$wine64" wineboot -i >"$log_dir/wineboot.log" 2>&1; then
  pass wine-prefix
else
  fail wine-prefix "wineboot failed: $(tail -n 2 "$log_dir/wineboot.log" | tr '\n' ' ')"
  finish
fi

# Renders of the Linux build, one per edition, made when first needed.
linux_render() {  # linux_render EDITION_FILE_BASE -> prints the render prefix
  local base=$1 out=$work/linux-$1
  if [ ! -f "$out.f64" ]; then
    local so
    so=$(find "$linux_dir" -name "$base.so" -print -quit)
    [ -n "$so" ] && "$native_probe" render "$so" "$out" >"$log_dir/render-linux-$base.log" 2>&1 || return 1
  fi
  echo "$out"
}

# check_dll DIR FILE EDITION_BASE EDITION_KEY MACHINE PRODUCT_NAME
check_dll() {
  local dir=$1 file=$2 base=$3 key=$4 machine=$5 product=$6
  local tag=$machine/$base dll out rc launcher probe reference
  dll=$(find "$dir" -name "$file" -print -quit)
  if [ -z "$dll" ]; then
    fail "$tag/built" "no $file in $dir"
    return
  fi
  out=$work/$machine-$base.log
  "$python" tests/wine/check_pe.py "$dll" --tag "$tag" --machine "$machine" --internal-name "$base" \
    --product-name "$product" --original-filename "$file" --stripped >"$out" 2>&1
  tally "$tag/pe-check" $? "$out"

  # Win64 gives no 32-byte stack alignment, so an aligned AVX move of a spilled register could fault in
  # the host: the build has the assembler write every one unaligned.
  if [ "$machine" = x64 ]; then
    local aligned
    aligned=$(x86_64-w64-mingw32-objdump -d --no-show-raw-insn "$dll" | grep -cE '\bv?mov(apd|aps|dqa)\b.*%ymm')
    if [ "$aligned" = 0 ]; then pass "$tag/no-aligned-avx-moves"; else fail "$tag/no-aligned-avx-moves" "$aligned found"; fi
  fi

  if [ "$machine" = x64 ]; then launcher=$wine64; else launcher=$wine32; fi
  probe=$probe_dir/$machine/ferrox-probe.exe
  timeout 120 "$launcher" "$probe" check "Z:$dll" "$key" "$tag" >"$out" 2>&1
  tally "$tag/probe" $? "$out"

  timeout 120 "$launcher" "$probe" render "Z:$dll" "Z:$work/$machine-$base" >"$out" 2>&1
  rc=$?
  if [ "$rc" -ne 0 ]; then
    fail "$tag/render" "exited with $rc: $(tr -d '\r' <"$out" | tail -n 2 | tr '\n' ' ')"
    return
  fi
  if ! reference=$(linux_render "$base"); then
    fail "$tag/render" "no render of $base.so from $linux_dir"
    return
  fi
  local kind result
  for kind in f32 f64; do
    result=$("$native_probe" compare "$reference.$kind" "$work/$machine-$base.$kind" "$tolerance")
    if [ $? -eq 0 ]; then pass "$tag/render-$kind: $result"; else fail "$tag/render-$kind" "$result"; fi
  done
}

# The checks must reject a library that is not ours: the probe's fixture has another identity, one
# parameter and a version resource with other names.
self_check() {
  local fixture=$probe_dir/x64/probe_fixture.dll out=$work/self-check.log why=""
  timeout 120 "$wine64" "$probe_dir/x64/ferrox-probe.exe" check "Z:$fixture" G fixture >"$out" 2>&1 &&
    why="the probe accepted it"
  for name in identity parameters chunk; do
    grep -q "^FAIL fixture/$name:" "$out" || why="$why the probe passed its $name;"
  done
  "$python" tests/wine/check_pe.py "$fixture" --tag fixture --machine x64 --internal-name KT27G \
    --product-name "Ferrox KT27-G" --original-filename KT27G_x64.dll >"$out" 2>&1
  grep -q '^FAIL fixture/version:' "$out" || why="$why the PE check passed its version resource;"
  grep -q '^PASS fixture/exports' "$out" || why="$why the PE check rejected its exports;"
  if [ -z "$why" ]; then pass self-check/foreign-library-rejected; else fail self-check/foreign-library-rejected "$why"; fi
}
self_check

# The same checks of the Linux build, so a failure on one side only points at that side.
check_linux() {  # check_linux EDITION_FILE_BASE EDITION_KEY
  local so out=$work/linux-$1-check.log
  so=$(find "$linux_dir" -name "$1.so" -print -quit)
  if [ -z "$so" ]; then
    fail "linux/$1/built" "no $1.so in $linux_dir"
    return
  fi
  timeout 120 "$native_probe" check "$so" "$2" "linux/$1" >"$out" 2>&1
  tally "linux/$1/probe" $? "$out"
}
check_linux KT27G G
check_linux KT27 plain

if [ "$built_win64" -eq 1 ]; then
  check_dll "$win64_dir" KT27G_x64.dll KT27G G x64 "Ferrox KT27-G"
  check_dll "$win64_dir" KT27_x64.dll KT27 plain x64 "Ferrox KT27"
fi
if [ "$built_win32" -eq 1 ]; then
  check_dll "$win32_dir" KT27.dll KT27 plain x86 "Ferrox KT27"
  check_dll "$win32_dir" KT27G.dll KT27G G x86 "Ferrox KT27-G"
fi
finish
