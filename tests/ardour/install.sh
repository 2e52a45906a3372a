#!/usr/bin/env bash
# The VST editions installed as scripts/demo installs them (scripts/lib/install.sh) into a HOME of its
# own, and Debian's Ardour 7 pointed at ~/.vst as the demo's last lines tell: its scanner's record of
# every library in the folder, then a headless ardour7-lua session. Ardour must offer "KT27-G Tape
# Recorder" from ~/.vst, recorded with its editor, and make it; the plain edition must be in a
# folder of its own. The same check on the layout of older demos (both editions in ~/.vst) shows
# what it catches: Ardour then drops one of them for the shared ID.
# Prints "PASS ..." / "FAIL ..." lines and ends with "N passed, N failed".
#   tests/ardour/install.sh [BUILD_DIR]    BUILD_DIR defaults to the linux preset's build folder
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${1:-${FERROX_BUILD_ROOT:-$root/build}/linux}
ardour_lib=/usr/lib/ardour7
scanner=$ardour_lib/ardour-vst-scanner
lua=$(command -v ardour7-lua || true)
source tests/lib/check_runner.sh
source scripts/lib/install.sh

if [ ! -x "$scanner" ] || [ -z "$lua" ]; then
  fail "install/tools" "Ardour 7 is not installed (apt-get install ardour)"; finish
fi
for library in KT27G KT27; do
  [ -f "$build/shell/$library.so" ] || { fail "install/build" "$build/shell/$library.so not built"; finish; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrox-install.XXXXXX")
trap 'rm -rf "$work"' EXIT

# offers LAYOUT: installs into $work/LAYOUT/home (demo: as scripts/demo does; old: both in ~/.vst),
# scans ~/.vst as Ardour's "Scan for Plugins" does and runs the session; its output in $work/LAYOUT.log.
offers() {
  local layout=$1
  export HOME=$work/$layout/home XDG_CONFIG_HOME=$work/$layout/home/.config XDG_CACHE_HOME=$work/$layout/home/.cache
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  if [ "$layout" = demo ]; then
    ferrox_install_vst "$build" "$HOME/.vst" "$HOME/.vst-plain"
  else
    mkdir -p "$HOME/.vst"
    install -m 0755 "$build/shell/KT27G.so" "$build/shell/KT27.so" "$HOME/.vst/"
  fi
  # Dated back, so that the cache the scanner writes is newer than the library in whole seconds,
  # which is how Ardour tells a valid cache.
  touch -d '-2 minutes' "$HOME"/.vst/*.so
  local library
  for library in "$HOME"/.vst/*.so; do
    timeout 60 env LD_LIBRARY_PATH=$ardour_lib "$scanner" -f "$library" >>"$work/$layout-scan.log" 2>&1
  done
  timeout 120 env LXVST_PATH="$HOME/.vst" "$lua" tests/ardour/install.lua "KT27-G Tape Recorder" \
    "$work/$layout/session" >"$work/$layout.log" 2>&1 </dev/null
}

offers demo
home=$work/demo/home
if [ -f "$home/.vst/KT27G.so" ] && [ ! -e "$home/.vst/KT27.so" ] && [ -f "$home/.vst-plain/KT27.so" ]; then
  pass "install/layout: KT27G.so in ~/.vst, the plain KT27.so in ~/.vst-plain of its own"
else
  fail "install/layout" "$(cd "$home" && find .vst .vst-plain -name '*.so' 2>/dev/null | tr '\n' ' ')"
fi
if grep -qx "OFFERS KT27-G Tape Recorder|$home/.vst/KT27G.so" "$work/demo.log" &&
   [ "$(grep -c '^OFFERS ' "$work/demo.log")" -eq 1 ]; then
  pass "install/offers: Ardour offers KT27-G Tape Recorder from ~/.vst, and nothing else of ours"
else
  fail "install/offers" "Ardour offers: $(grep '^OFFERS ' "$work/demo.log" | tr '\n' ' ') $(grep -m1 -i 'conflict' "$work/demo.log")"
fi
record=$(grep -l "binary=\"$home/.vst/KT27G.so\"" "$home"/.cache/ardour7/vst/*.v2i 2>/dev/null | head -n 1)
if [ -n "$record" ] && grep -q 'name="KT27-G Tape Recorder".*has_editor="1"' "$record"; then
  pass "install/editor: Ardour's scan records KT27-G with its editor"
else
  fail "install/editor" "no scan record of KT27-G with has_editor=\"1\" ($(tail -n 2 "$work/demo-scan.log" | tr '\n' ' '))"
fi
if grep -qx "MADE KT27-G Tape Recorder" "$work/demo.log"; then
  pass "install/make: Ardour makes KT27-G Tape Recorder on a session"
else
  fail "install/make" "Ardour did not make it: $(tail -n 3 "$work/demo.log" | tr '\n' ' ')"
fi

offers old
if grep -q "VST-ID conflicts" "$work/old.log" && [ "$(grep -c '^OFFERS ' "$work/old.log")" -eq 1 ]; then
  pass "install/old-layout: with both editions in ~/.vst Ardour drops one for the shared ID (the check sees it)"
else
  fail "install/old-layout" "expected one edition dropped for the shared ID; Ardour offers: $(grep '^OFFERS ' "$work/old.log" | tr '\n' ' ')"
fi
finish
