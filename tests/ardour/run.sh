#!/usr/bin/env bash
# Both Linux builds in an independent host, Debian's Ardour 7, without a display: its VST scanner must
# accept each library, and a headless ardour7-lua session (dummy audio back-end) must show each
# edition's parameter table, export audio whose level follows "Hiss dB", and restore the plug-in's
# state from the saved session, one step per process (session_steps.sh tells a crash of Ardour's own
# from one of ours). Everything runs in a temporary HOME, each Ardour call under a timeout.
# Prints "PASS ..." / "FAIL ..." lines and ends with "N passed, N failed".
#   tests/ardour/run.sh [PLUGIN_DIR]    PLUGIN_DIR defaults to the linux preset's shell/ folder
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
plugins=${1:-${FERROX_BUILD_ROOT:-$root/build}/linux/shell}
ardour_lib=/usr/lib/ardour7
scanner=$ardour_lib/ardour-vst-scanner
lua=$(command -v ardour7-lua || true)
source tests/lib/check_runner.sh

if [ ! -x "$scanner" ] || [ -z "$lua" ]; then
  fail "ardour/tools" "Ardour 7 is not installed (apt-get install ardour)"; finish
fi
if ! command -v sox >/dev/null; then
  fail "ardour/tools" "sox is not installed"; finish
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrox-ardour.XXXXXX")
trap 'rm -rf "$work"' EXIT
source tests/ardour/ardour_home.sh
source tests/ardour/session_steps.sh
log_dir=$(absolute "$plugins")/../test-logs
mkdir -p "$log_dir"

names_with_editor="Input|Output|EQ Curve|EQ RecLo|EQ RecHi|EQ RepLo|EQ RepHi|HB Freq|HB Strn|Hiss dB|VU Ref|VU Hold|VU Path|HB Attn|Hiss On|HB On|Anarchy"
defaults_with_editor="0.5|0.5|0.5|0.5|0.5|0.5|0.5|0|0|0.5|0.625|0|1|1|1|1|0"
names_plain="Input|Output|EQ Curve|EQ RecLo|EQ RecHi|EQ RepLo|EQ RepHi|HB Freq|HB Strn|Hiss dB|HB Attn|Hiss On|HB On|Anarchy"
defaults_plain="0.5|0.5|0.5|0.5|0.5|0.5|0.5|0|0|0.5|1|1|1|0"

check_edition() {  # check_edition ID LIBRARY NAME NAMES DEFAULTS HISS_ON_INDEX
  local id=$1 library=$2 name=$3 names=$4 defaults=$5 hiss_on=$6
  if [ ! -f "$plugins/$library" ]; then
    fail "$id: build" "$plugins/$library not built"; return
  fi
  # Each edition in a folder of its own: both carry the unique ID 'KT27', and Ardour keeps only the
  # first plug-in of an ID in its search path. The copy is dated back so that the cache the scanner
  # writes is newer than the library in whole seconds, which is how Ardour tells a valid cache.
  local dir=$work/plugins-$id
  mkdir -p "$dir"
  cp "$plugins/$library" "$dir/"
  touch -d '-2 minutes' "$dir/$library"

  local scan_log=$work/scan-$id.log
  if timeout 60 env LD_LIBRARY_PATH=$ardour_lib "$scanner" -v -f "$dir/$library" >"$scan_log" 2>&1 &&
     grep -q "Found Plugin: '72TK' $name" "$scan_log"; then
    pass "$id: Ardour's VST scanner accepts $library as \"$name\""
  else
    fail "$id: scan" "Ardour's VST scanner refused $library (see below)"; tail -n 10 "$scan_log"; return
  fi

  step_cmd=(env LXVST_PATH="$dir" "$lua" tests/ardour/session.lua)
  step_args=("$name" "$id" "$names" "$defaults" 9 "$hiss_on")
  run_session "$id" "$work/session-$id" || return
  check_levels "$id" "$work/session-$id" hiss-0.5 0.5 hiss-1.0 1
}

check_edition KT27G KT27G.so "KT27-G Tape Recorder" "$names_with_editor" "$defaults_with_editor" 14
check_edition KT27 KT27.so "KT27 Tape Recorder" "$names_plain" "$defaults_plain" 11
finish
