#!/usr/bin/env bash
# Both LV2 plug-ins of the built bundle in an independent host, Debian's Ardour 7, without a display: a
# headless ardour7-lua session (dummy audio back-end) must show each plug-in's control ports as lilv
# reads them from the bundle (lv2info), export audio whose level follows the "Hiss dB" port, and
# restore every port from the saved session. Everything runs in a temporary HOME, each Ardour call
# under a timeout. Prints "PASS ..." / "FAIL ...: why" lines and ends with "N passed, N failed".
#   tests/lv2/ardour.sh [BUILD_DIR]    BUILD_DIR defaults to the linux preset's build folder
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${1:-${FERROX_BUILD_ROOT:-$root/build}/linux}
log_dir=$build/test-logs
mkdir -p "$log_dir"
source tests/lib/check_runner.sh

bundles=$build/lv2-bundles
lua=$(command -v ardour7-lua || true)
[ -n "$lua" ] || { fail "ardour-lv2/tools" "Ardour 7 is not installed (apt-get install ardour)"; finish; }
for tool in lv2info sox; do
  command -v "$tool" >/dev/null || { fail "ardour-lv2/tools" "$tool is not installed"; finish; }
done
[ -f "$bundles/ferrox-kt27.lv2/manifest.ttl" ] || { fail "ardour-lv2/bundle" "$bundles/ferrox-kt27.lv2 not built"; finish; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrox-ardour-lv2.XXXXXX")
trap 'rm -rf "$work"' EXIT
source tests/ardour/ardour_home.sh
# Only our bundle: Ardour scans LV2_PATH.
export LV2_PATH=$bundles

# The control inputs as lilv reads them: NAMES LOWERS UPPERS DEFAULTS STEPPED, one line each, "|" lists
# that start with "|" (ardour7-lua would read a leading "-" as an option of its own).
control_ports() {
  lv2info "$1" 2>/dev/null | awk '
    function flush() {
      if (control && input) {
        names = names sep name; lo = lo sep min; hi = hi sep max; def = def sep dflt; st = st sep step; sep = "|"
      }
      control = input = step = 0
    }
    /^\tPort [0-9]+:/ { flush() }
    /ControlPort/ { control = 1 }
    /InputPort/ { input = 1 }
    /lv2core#(integer|toggled)/ { step = 1 }
    /^\t\tName:/ { sub(/^\t\tName: +/, ""); name = $0 }
    /^\t\tMinimum:/ { min = $2 }
    /^\t\tMaximum:/ { max = $2 }
    /^\t\tDefault:/ { dflt = $2 }
    END { flush(); print "|" names; print "|" lo; print "|" hi; print "|" def; print "|" st }'
}

check_plugin() {  # check_plugin ID URI
  local id=$1 uri=$2
  local ports names lowers uppers defaults stepped
  ports=$(control_ports "$uri")
  { read -r names; read -r lowers; read -r uppers; read -r defaults; read -r stepped; } <<<"$ports"
  if [ "$names" = "|" ] || [ -z "$names" ]; then
    fail "$id/lilv" "lv2info does not find $uri in $bundles"; return
  fi
  # The "Hiss dB" and "Hiss On" ports' positions among the control inputs.
  local hiss_level hiss_on
  hiss_level=$(tr '|' '\n' <<<"${names#|}" | grep -nx 'Hiss dB' | cut -d: -f1)
  hiss_on=$(tr '|' '\n' <<<"${names#|}" | grep -nx 'Hiss On' | cut -d: -f1)
  local session=$work/session-$id lua_log=$work/lua-$id.log
  timeout 300 "$lua" tests/lv2/ardour_session.lua "$session" "$uri" "$id" "$names" "$lowers" "$uppers" \
    "$defaults" "$stepped" $((hiss_level - 1)) $((hiss_on - 1)) "$preset_id" >"$lua_log" 2>&1
  local status=$? line
  while read -r line; do
    case $line in
      PASS*) pass "${line#PASS }" ;;
      FAIL*) fail "${line#FAIL }" "see $log_dir/ardour-lv2-$id.log" ;;
    esac
  done < <(grep -E '^(PASS|FAIL) ' "$lua_log")
  cp "$lua_log" "$log_dir/ardour-lv2-$id.log"
  [ "$status" -eq 0 ] || fail "$id: ardour7-lua" "ended with status $status: $(tail -n 3 "$lua_log" | tr '\n' ' ')"

  check_levels "$id" "$session" hiss-66 -66 hiss-36 -36
}

check_plugin KT27G-LV2 urn:mossgate-lab:kt27-g
check_plugin KT27-LV2 urn:mossgate-lab:kt27
finish
