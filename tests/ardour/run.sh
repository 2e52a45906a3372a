#!/usr/bin/env bash
# Both Linux builds in an independent host, Debian's Ardour 7, without a display: its VST scanner must
# accept each library, and a headless ardour7-lua session (dummy audio back-end) must show each
# edition's parameter table, export audio whose level follows "Hiss dB", and restore the plug-in's
# state from the saved session. Everything runs in a temporary HOME, each Ardour call under a timeout.
# Prints "PASS ..." / "FAIL ..." lines and ends with "N passed, N failed".
#   tests/ardour/run.sh [PLUGIN_DIR]    PLUGIN_DIR defaults to the linux preset's shell/ folder
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
plugins=${1:-${FERROX_BUILD_ROOT:-$root/build}/linux/shell}
ardour_lib=/usr/lib/ardour7
scanner=$ardour_lib/ardour-vst-scanner
lua=$(command -v ardour7-lua || true)
passed=0
failed=0

pass() { echo "PASS $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }
finish() { echo "$passed passed, $failed failed"; [ "$failed" -eq 0 ]; exit; }

if [ ! -x "$scanner" ] || [ -z "$lua" ]; then
  fail "Ardour 7 is not installed (apt-get install ardour)"; finish
fi
if ! command -v sox >/dev/null; then
  fail "sox is not installed"; finish
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrox-ardour.XXXXXX")
trap 'rm -rf "$work"' EXIT
source tests/ardour/ardour_home.sh

names_with_editor="Input|Output|EQ Curve|EQ RecLo|EQ RecHi|EQ RepLo|EQ RepHi|HB Freq|HB Strn|Hiss dB|VU Ref|VU Hold|VU Path|HB Attn|Hiss On|HB On|Anarchy"
defaults_with_editor="0.5|0.5|0.5|0.5|0.5|0.5|0.5|0|0|0.5|0.625|0|1|1|1|1|0"
names_plain="Input|Output|EQ Curve|EQ RecLo|EQ RecHi|EQ RepLo|EQ RepHi|HB Freq|HB Strn|Hiss dB|HB Attn|Hiss On|HB On|Anarchy"
defaults_plain="0.5|0.5|0.5|0.5|0.5|0.5|0.5|0|0|0.5|1|1|1|0"

check_edition() {  # check_edition ID LIBRARY NAME NAMES DEFAULTS HISS_ON_INDEX
  local id=$1 library=$2 name=$3 names=$4 defaults=$5 hiss_on=$6
  if [ ! -f "$plugins/$library" ]; then
    fail "$id: $plugins/$library not built"; return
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
    fail "$id: Ardour's VST scanner refused $library (see below)"; tail -n 10 "$scan_log"; return
  fi

  local session=$work/session-$id
  local lua_log=$work/lua-$id.log
  timeout 300 env LXVST_PATH="$dir" "$lua" tests/ardour/session.lua "$session" "$name" "$id" "$names" "$defaults" \
    9 "$hiss_on" "$preset_id" >"$lua_log" 2>&1
  local status=$?
  while read -r line; do
    case $line in
      PASS*) pass "${line#PASS }" ;;
      FAIL*) fail "${line#FAIL }" ;;
    esac
  done < <(grep -E '^(PASS|FAIL) ' "$lua_log")
  if [ "$status" -ne 0 ]; then
    fail "$id: ardour7-lua ended with status $status"; tail -n 15 "$lua_log"
  fi

  local quiet loud before after
  quiet=$(rms_db "$session/out/hiss-0.5.wav" 2>/dev/null)
  loud=$(rms_db "$session/out/hiss-1.0.wav" 2>/dev/null)
  before=$(rms_db "$session/out/before-save.wav" 2>/dev/null)
  after=$(rms_db "$session/out/after-load.wav" 2>/dev/null)
  if within "$quiet" "$hiss_default_db" 1.0; then
    pass "$id: hiss alone at \"Hiss dB\" 0.5 measures $quiet dB RMS (expected $hiss_default_db)"
  else
    fail "$id: hiss alone at \"Hiss dB\" 0.5 measures '${quiet}' dB RMS, expected $hiss_default_db +-1"
  fi
  local rise
  rise=$(awk -v a="$loud" -v b="$quiet" 'BEGIN { if (a != "" && b != "") print a - b }')
  if within "$rise" 30 0.5; then
    pass "$id: \"Hiss dB\" 0.5 -> 1 raises the exported level by $rise dB"
  else
    fail "$id: \"Hiss dB\" 0.5 -> 1 raises the exported level by '${rise}' dB, expected 30 +-0.5"
  fi
  if within "$after" "$before" 0.5 && awk -v a="$after" 'BEGIN { exit !(a > -100) }'; then
    pass "$id: the loaded session sounds like the saved one ($before dB before, $after dB after)"
  else
    fail "$id: level before save '${before}' dB, after load '${after}' dB"
  fi
}

check_edition KT27G KT27G.so "KT27-G Tape Recorder" "$names_with_editor" "$defaults_with_editor" 14
check_edition KT27 KT27.so "KT27 Tape Recorder" "$names_plain" "$defaults_plain" 11
finish
