#!/usr/bin/env bash
# The LV2 bundle's factory presets in real hosts: jalv's console (on a dummy JACK server) lists each
# plug-in's presets and loads one, and its controls then show the preset's port values; jalv.gtk3 -p
# starts with a preset (on the run's X display, else an Xvfb of its own); a headless Ardour 7 session
# lists them, loads one by label, and loads back a preset it saved itself. The expected values are read from the bundle's generated presets. Everything runs in a
# temporary HOME, each host under a timeout. Prints "PASS ..." / "FAIL ...: why" lines and ends with
# "N passed, N failed".
#   tests/lv2/presets.sh [BUILD_DIR]    BUILD_DIR defaults to the linux preset's build folder
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
source tests/lib/check_runner.sh
build=$(absolute "${1:-${FERROX_BUILD_ROOT:-$root/build}/linux}")
bundle=$build/lv2-bundles/ferrox-kt27.lv2
for tool in jackd jack_lsp jalv ardour7-lua; do
  command -v "$tool" >/dev/null || { fail "lv2-presets/tools" "$tool is not installed"; finish; }
done
[ -f "$bundle/manifest.ttl" ] || { fail "lv2-presets/bundle" "$bundle not built"; finish; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrox-lv2-presets.XXXXXX")
jackd_pid=""
xvfb_pid=""
cleanup() {
  [ -n "$jackd_pid" ] && kill "$jackd_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
export LV2_PATH=$build/lv2-bundles

# preset_values FILE URI: "symbol value" lines of one preset, in port order.
preset_values() {
  awk -v uri="<$2>" '
    $1 == uri { inside = 1; next }
    inside && /lv2:symbol/ { gsub(/"/, "", $3); print $3, $6 }
    inside && / \.$/ { exit }' "$1"
}

export JACK_DEFAULT_SERVER=${FERROX_JACK_SERVER:-ferrox-presets-$$}
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || { fail "lv2-presets/jackd" "the dummy JACK server did not start"; finish; }

# jalv.gtk3 needs a display: the run's, else an X server of our own on a free display number.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/xvfb.display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do grep -q '[0-9]' "$work/xvfb.display" 2>/dev/null && break; sleep 0.1; done
  grep -q '[0-9]' "$work/xvfb.display" 2>/dev/null && export DISPLAY=:$(tr -dc '0-9' <"$work/xvfb.display")
fi

# same_values EXPECTED SHOWN: both "symbol value" lists hold the same values (SHOWN not empty).
same_values() {
  [ -n "$2" ] && awk 'NR == FNR { want[$1] = $2; n++; next }
    { seen++ } !($1 in want) || (want[$1] - $2 > 1e-5 || $2 - want[$1] > 1e-5) { bad = 1 }
    END { exit bad || seen != n }' <(echo "$1") <(echo "$2")
}

check_edition() {  # check_edition ID URI PRESETS_FILE LABEL
  local id=$1 uri=$2 file=$bundle/$3 label=$4 slug expected count listed shown
  count=$(grep -c '^    a pset:Preset' "$file")
  slug=$(tr 'A-Z' 'a-z' <<<"$label" | sed 's/[^a-z0-9]\{1,\}/-/g; s/-$//')
  expected=$(preset_values "$file" "$uri:preset:$slug")
  [ -n "$expected" ] || { fail "$id/table" "no preset \"$label\" in $file"; return; }

  # jalv's console: the presets command lists them, preset loads one, controls prints the ports.
  { echo presets; sleep 1; echo "preset $uri:preset:$slug"; sleep 1; echo controls; sleep 1; } |
    timeout 20 stdbuf -oL jalv -n "ferrox-presets-$id" "$uri" >"$work/jalv-$id.log" 2>&1
  listed=$(grep -c "^\(> \)\?$uri:preset:" "$work/jalv-$id.log")
  if [ "$listed" -eq "$count" ]; then
    pass "$id/jalv: jalv lists the $count presets"
  else
    fail "$id/jalv" "jalv lists $listed presets of $count ($(tail -n 2 "$work/jalv-$id.log" | tr '\n' ' '))"
  fi
  # The last block of control lines, after the preset was loaded; the bypass port (enabled) is the
  # host's, not the preset's.
  shown=$(sed 's/^> //' "$work/jalv-$id.log" | awk -F' = ' 'NF == 2 && $1 != "enabled" { v[$1] = $2; order[++n] = $1 }
    END { for (i = n - c + 1; i <= n; i++) print order[i], v[order[i]] }' c="$(wc -l <<<"$expected")")
  if same_values "$expected" "$shown"; then
    pass "$id/jalv: \"$label\" loaded, every control at the preset's value"
  else
    fail "$id/jalv" "after loading \"$label\" the controls read: $(tr '\n' ' ' <<<"$shown")"
  fi

  # jalv.gtk3 -p: the controls it prints first are the preset's. It runs until stopped.
  if [ -z "${DISPLAY:-}" ] || ! command -v jalv.gtk3 >/dev/null; then
    fail "$id/jalv.gtk3" "no X display or no jalv.gtk3 for jalv.gtk3 -p"
  else
    (timeout -k 2 5 stdbuf -oL jalv.gtk3 --print-controls --no-menu --jack-name "ferrox-presets-gtk-$id" \
      -p "$uri:preset:$slug" "$uri" >"$work/jalv-gtk-$id.log" 2>&1) 2>/dev/null
    shown=$(awk -F' = ' 'NF == 2 && !($1 in v) { v[$1] = $2; print $1, $2 }' "$work/jalv-gtk-$id.log" |
      grep -v -e '^vu_level ' -e '^peak_level ' -e '^enabled ')
    if same_values "$expected" "$shown"; then
      pass "$id/jalv.gtk3: -p \"$label\" starts with every control at the preset's value"
    else
      fail "$id/jalv.gtk3" "with -p \"$label\" the controls read: $(tr '\n' ' ' <<<"$shown")"
    fi
  fi

  # Ardour, one headless session.
  local values
  values=$(awk '{ printf "|%s", $2 }' <<<"$expected")
  timeout 120 ardour7-lua tests/lv2/ardour_presets.lua "$work/session-$id" "$uri" "$count" "$label" "$values" \
    >"$work/ardour-$id.log" 2>&1
  local lines
  lines=$(grep -E '^(PASS|FAIL) ' "$work/ardour-$id.log")
  if [ -z "$lines" ]; then
    fail "$id/ardour" "ardour7-lua gave no result ($(tail -n 2 "$work/ardour-$id.log" | tr '\n' ' '))"
    return
  fi
  while IFS= read -r line; do
    case $line in
      PASS*) pass "$id/ardour: ${line#PASS }" ;;
      FAIL*) fail "$id/ardour" "${line#FAIL }" ;;
    esac
  done <<<"$lines"
}

check_edition KT27G-LV2 urn:mossgate-lab:kt27-g kt27-g-presets.ttl "Head Bump 85 Hz"
check_edition KT27-LV2 urn:mossgate-lab:kt27 kt27-presets.ttl "VU -14 dBFS Mix"
finish
