#!/usr/bin/env bash
# Both LV2 plug-ins of the built bundle in an independent host, Debian's Ardour 7, without a display: a
# headless ardour7-lua session (dummy audio back-end) must show each plug-in's control ports as lilv
# reads them from the bundle (lv2info), export audio whose level follows the "Hiss dB" port, and
# restore every port from the saved session, one step per process (../ardour/session_steps.sh tells a
# crash of Ardour's own from one of ours). Everything runs in a temporary HOME, each Ardour call under
# a timeout. Prints "PASS ..." / "FAIL ...: why" lines and ends with "N passed, N failed".
#   tests/lv2/ardour.sh [BUILD_DIR]    BUILD_DIR defaults to the linux preset's build folder
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
source tests/lib/check_runner.sh
# Absolute: lilv does not search a relative LV2_PATH.
build=$(absolute "${1:-${FERROX_BUILD_ROOT:-$root/build}/linux}")
log_dir=$build/test-logs
mkdir -p "$log_dir"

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
source tests/ardour/session_steps.sh
# Only our bundle: Ardour scans LV2_PATH.
export LV2_PATH=$bundles

# The control inputs as lilv reads them: NAMES LOWERS UPPERS DEFAULTS STEPPED SYMBOLS, one line each,
# "|" lists that start with "|" (ardour7-lua would read a leading "-" as an option of its own). The
# lv2:enabled port is left out: Ardour takes it for its own bypass switch and lists it with no
# parameter.
control_ports() {
  lv2info "$1" 2>/dev/null | awk '
    function flush() {
      if (control && input && symbol != "enabled") {
        names = names sep name; lo = lo sep min; hi = hi sep max; def = def sep dflt; st = st sep step
        sy = sy sep symbol; sep = "|"
      }
      control = input = step = 0
    }
    /^\tPort [0-9]+:/ { flush() }
    /ControlPort/ { control = 1 }
    /InputPort/ { input = 1 }
    /lv2core#(integer|toggled)/ { step = 1 }
    /^\t\tName:/ { sub(/^\t\tName: +/, ""); name = $0 }
    /^\t\tSymbol:/ { symbol = $2 }
    /^\t\tMinimum:/ { min = $2 }
    /^\t\tMaximum:/ { max = $2 }
    /^\t\tDefault:/ { dflt = $2 }
    END { flush(); print "|" names; print "|" lo; print "|" hi; print "|" def; print "|" st; print "|" sy }'
}

# first COUNT LIST: the first COUNT items of a "|" list.
first() { cut -d'|' -f1-$(($1 + 1)) <<<"$2"; }

check_plugin() {  # check_plugin ID URI FIXTURE
  local id=$1 uri=$2 fixture=$3
  local ports names lowers uppers defaults stepped symbols
  ports=$(control_ports "$uri")
  { read -r names; read -r lowers; read -r uppers; read -r defaults; read -r stepped; read -r symbols; } <<<"$ports"
  if [ "$names" = "|" ] || [ -z "$names" ]; then
    fail "$id/lilv" "lv2info does not find $uri in $bundles"; return
  fi
  # The hiss ports' positions among the control inputs.
  local hiss_level hiss_on
  hiss_level=$(tr '|' '\n' <<<"${symbols#|}" | grep -nx 'hiss_level' | cut -d: -f1)
  hiss_on=$(tr '|' '\n' <<<"${symbols#|}" | grep -nx 'hiss_on' | cut -d: -f1)
  step_cmd=("$lua" tests/lv2/ardour_session.lua)
  step_args=("$uri" "$id" "$names" "$lowers" "$uppers" "$defaults" "$stepped" $((hiss_level - 1))
    $((hiss_on - 1)))
  if run_session "$id" "$work/session-$id"; then
    check_levels "$id" "$work/session-$id" hiss-66 -66 hiss-36 -36
  fi

  # A session that an earlier build saved (the distinctive state of the state step on the ports it
  # had, kept in tests/lv2/sessions) loads with the same values on those ports.
  local saved
  saved=$(grep -c '<Port symbol=' "$fixture")
  mkdir -p "$work/fixture-$id"
  cp "$fixture" "$work/fixture-$id/lv2-check.ardour"
  step_args=("$uri" "$id-saved-earlier" "$(first "$saved" "$names")" "$(first "$saved" "$lowers")"
    "$(first "$saved" "$uppers")" "$(first "$saved" "$defaults")" "$(first "$saved" "$stepped")"
    $((hiss_level - 1)) $((hiss_on - 1)))
  run_step "$id-saved-earlier" reload "$work/fixture-$id"
}

check_plugin KT27G-LV2 urn:mossgate-lab:kt27-g tests/lv2/sessions/kt27-g.ardour
check_plugin KT27-LV2 urn:mossgate-lab:kt27 tests/lv2/sessions/kt27.ardour
finish
