#!/usr/bin/env bash
# The LV2 edition's UI in a real LV2 host: Debian's jalv.gtk3 (which embeds X11 UIs through suil) on a
# JACK server with the dummy driver, under an X server of its own (Xvfb). The UI's window must show
# exactly the golden panel, and a pointer drag on the "Output" knob must reach the plug-in: its VU
# output port (printed by jalv) rises by the knob's 4 dB; jalv's console loads states saved with an
# earlier build with every value; under openbox, Ctrl+Q quits jalv after clicks on the panel and typing
# into a gain field reaches the plug-in. Prints "PASS ..." / "FAIL ...: why" lines and ends with
# "N passed, N failed".
#   tests/lv2/jalv.sh [BUILD_DIR]    BUILD_DIR defaults to the linux preset's build folder
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${1:-${FERROX_BUILD_ROOT:-$root/build}/linux}
log_dir=$build/test-logs
mkdir -p "$log_dir"
source tests/lib/check_runner.sh

golden=$root/tests/editor/golden/panel_default.png
bundles=$build/lv2-bundles
uri=urn:mossgate-lab:kt27-g
for tool in Xvfb jackd jack_lsp jalv.gtk3 xdotool xwininfo import compare; do
  command -v "$tool" >/dev/null || { fail "jalv/tools" "$tool is not installed"; finish; }
done
[ -f "$bundles/ferrox-kt27.lv2/manifest.ttl" ] || { fail "jalv/bundle" "$bundles/ferrox-kt27.lv2 not built"; finish; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrox-jalv.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  sleep 0.3
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# An X server and a JACK server of our own: nothing else's windows, nothing else's clients.
# FERROX_JALV_DISPLAY and FERROX_JACK_SERVER pick them where several runs share a machine.
display=${FERROX_JALV_DISPLAY:-:$((200 + RANDOM % 300))}
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
export JACK_DEFAULT_SERVER=${FERROX_JACK_SERVER:-ferrox-lv2-$$}
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
jack_lsp >/dev/null 2>&1 || { fail "jalv/jackd" "the dummy JACK server did not start: $(tail -n 1 "$work/jackd.log")"; finish; }

export LV2_PATH=$bundles
stdbuf -oL jalv.gtk3 --print-controls --no-menu "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
pids+=($jalv_pid)

# The UI's own window: the innermost window of jalv's top-level.
ui_window=""
for _ in $(seq 100); do
  top=$(xdotool search --name "KT27-G Tape Recorder" 2>/dev/null | head -n 1)
  if [ -n "$top" ]; then
    ui_window=$(xwininfo -tree -id "$top" | awk '/520x440\+0\+0/ {id = $1} END {print id}')
    [ -n "$ui_window" ] && grep -q '^vu_level = ' "$work/jalv.log" && break
  fi
  sleep 0.1
done
if [ -z "$ui_window" ]; then
  fail "jalv/open" "no 520 x 440 UI window appeared (jalv: $(tail -n 2 "$work/jalv.log" | tr '\n' ' '))"; finish
fi
pass "jalv/open: jalv.gtk3 embeds the X11 UI in a 520 x 440 window"

# The panel at rest: the UI redraws on jalv's idle calls, so allow it a few frames.
differ=""
for _ in $(seq 20); do
  import -window "$ui_window" "$work/shot.png" 2>/dev/null
  differ=$(compare -metric AE "$work/shot.png" "$golden" "$work/diff.png" 2>&1 >/dev/null)
  [ "$differ" = "0" ] && break
  sleep 0.2
done
if [ "$differ" = "0" ]; then
  pass "jalv/panel: the screenshot equals the golden panel"
else
  cp "$work/shot.png" "$log_dir/jalv-panel.png" 2>/dev/null
  fail "jalv/panel" "$differ pixels differ from the golden panel (saved as $log_dir/jalv-panel.png)"
fi

# The VU output with only the hiss playing, before and after the Output knob goes 40 pixels up: 4 steps
# of 1 dB. jalv prints the meter ports as they change.
vu_level() { grep '^vu_level = ' "$work/jalv.log" | tail -n 1 | awk '{print $3}'; }
sleep 1
before=$(vu_level)
read -r x y < <(xwininfo -id "$ui_window" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
xdotool mousemove $((x + 450)) $((y + 107)) mousedown 1
for step in 1 2 3 4; do
  sleep 0.1
  xdotool mousemove $((x + 450)) $((y + 107 - 10 * step))
done
sleep 0.1
xdotool mouseup 1
sleep 1.5
after=$(vu_level)
ratio=$(awk -v a="$after" -v b="$before" 'BEGIN { if (a > 0 && b > 0) printf "%.3f", a / b }')
expected=$(awk 'BEGIN { printf "%.3f", exp(4 / 20 * log(10)) }')
if awk -v r="$ratio" -v e="$expected" 'BEGIN { exit !(r != "" && r > e * 0.95 && r < e * 1.05) }'; then
  pass "jalv/drag: the Output knob's drag reaches the plug-in (VU port $before -> $after, x$ratio, 4 dB is x$expected)"
else
  fail "jalv/drag" "VU port $before -> $after (x${ratio:-?}), expected x$expected for 4 dB"
fi

kill "$jalv_pid" 2>/dev/null
wait "$jalv_pid" 2>/dev/null

# The host's own shortcuts under a window manager (openbox, click to focus): jalv.gtk3 with its menu
# quits on Ctrl+Q. GTK 3 takes no key that another client passes on, so the panel must hand the
# keyboard back: at once after a click on a switch (it has no use for keys), and once the pointer has
# left the panel after a click on a knob (whose arrows work while the pointer stays).
command -v openbox >/dev/null || { fail "jalv/keys" "openbox is not installed"; finish; }
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
quits_on_ctrl_q() {  # quits_on_ctrl_q NAME X Y [leave]: click at panel pixel X, Y, then Ctrl+Q
  local name=$1 px=$2 py=$3 leave=${4:-} pid top ui wx wy
  stdbuf -oL jalv.gtk3 "$uri" >"$work/jalv-keys.log" 2>&1 &
  pid=$!
  pids+=($pid)
  ui=""
  for _ in $(seq 100); do
    top=$(xdotool search --name "KT27-G Tape Recorder" 2>/dev/null | head -n 1)
    [ -n "$top" ] && ui=$(xwininfo -tree -id "$top" | awk '/520x440\+0\+0/ {id = $1} END {print id}')
    [ -n "$ui" ] && break
    sleep 0.1
  done
  [ -n "$ui" ] || { fail "jalv/keys/$name" "no UI window"; kill "$pid" 2>/dev/null; return; }
  sleep 1  # the window manager maps and focuses jalv's window
  read -r wx wy < <(xwininfo -id "$ui" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
  if [ "$px" -ge 0 ]; then
    xdotool mousemove $((wx + px)) $((wy + py)) click 1
    sleep 0.5
  fi
  if [ -n "$leave" ]; then
    xdotool mousemove $((wx + 260)) $((wy - 12))  # jalv's menu bar, above the panel
    sleep 0.5
  fi
  xdotool key ctrl+q
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "jalv/keys/$name" "jalv.gtk3 did not quit on Ctrl+Q"
    kill "$pid" 2>/dev/null
  else
    pass "jalv/keys/$name: Ctrl+Q quits jalv.gtk3"
  fi
  wait "$pid" 2>/dev/null
}
# And typing into a gain field still works there: the field keeps the keys while it is edited, wherever
# the pointer is. Output field, 6 dB: the VU port (hiss only) doubles.
stdbuf -oL jalv.gtk3 --print-controls "$uri" >"$work/jalv-type.log" 2>&1 &
type_pid=$!
pids+=($type_pid)
ui=""
for _ in $(seq 100); do
  top=$(xdotool search --name "KT27-G Tape Recorder" 2>/dev/null | head -n 1)
  [ -n "$top" ] && ui=$(xwininfo -tree -id "$top" | awk '/520x440\+0\+0/ {id = $1} END {print id}')
  [ -n "$ui" ] && grep -q '^vu_level = ' "$work/jalv-type.log" && break
  sleep 0.1
done
if [ -z "$ui" ]; then
  fail "jalv/keys/typing" "no UI window"
else
  sleep 1.5
  before=$(grep '^vu_level = ' "$work/jalv-type.log" | tail -n 1 | awk '{print $3}')
  read -r wx wy < <(xwininfo -id "$ui" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
  xdotool mousemove $((wx + 395)) $((wy + 155)) click 1
  sleep 0.5
  xdotool mousemove $((wx + 260)) $((wy - 12))  # the pointer off the panel while typing
  sleep 0.3
  xdotool type 6
  xdotool key Return
  sleep 1.5
  after=$(grep '^vu_level = ' "$work/jalv-type.log" | tail -n 1 | awk '{print $3}')
  ratio=$(awk -v a="$after" -v b="$before" 'BEGIN { if (a > 0 && b > 0) printf "%.3f", a / b }')
  if awk -v r="$ratio" 'BEGIN { exit !(r != "" && r > 1.9 && r < 2.1) }'; then
    pass "jalv/keys/typing: 6 typed into the Output field under openbox reaches the plug-in (VU port x$ratio)"
  else
    fail "jalv/keys/typing" "VU port $before -> $after (x${ratio:-?}), expected x1.995 for 6 dB"
  fi
fi
kill "$type_pid" 2>/dev/null
wait "$type_pid" 2>/dev/null

quits_on_ctrl_q "before-any-click" -1 -1
quits_on_ctrl_q "after-a-switch" 260 250                 # the EQ Curve switch, pointer still over it
quits_on_ctrl_q "after-a-knob-once-the-pointer-left" 70 107 leave

# A state that jalv saved with an earlier build (tests/lv2/sessions/jalv-*: the state file lilv writes
# for jalv's save, with the distinctive values of the Ardour check) loads with `jalv -l` and every port
# it holds reads as saved in jalv's console.
restores_saved_state() {  # restores_saved_state ID URI STATE_DIR
  local id=$1 uri=$2 dir=$3 expected shown
  expected=$(awk '/lv2:symbol/ { gsub(/[";]/, "", $2); symbol = $2 }
    /pset:value/ { print symbol, $2 }' "$dir/state.ttl")
  { sleep 1; echo controls; sleep 1; } |
    timeout 20 stdbuf -oL jalv -l "$dir" -n "ferrox-state-$id" "$uri" >"$work/jalv-state-$id.log" 2>&1
  # The last value jalv's console printed for each port.
  shown=$(sed 's/^> //' "$work/jalv-state-$id.log" | awk -F' = ' 'NF == 2 { v[$1] = $2 } END { for (s in v) print s, v[s] }')
  if [ -n "$expected" ] && awk 'NR == FNR { got[$1] = $2; next }
      !($1 in got) || got[$1] - $2 > 1e-5 || $2 - got[$1] > 1e-5 { bad = 1 } END { exit bad }' \
      <(echo "$shown") <(echo "$expected"); then
    pass "jalv/saved-state: $id loads a state saved by an earlier build with its $(wc -l <<<"$expected") values"
  else
    fail "jalv/saved-state" "$id after jalv -l: $(tr '\n' ' ' <<<"$shown")"
  fi
}
restores_saved_state KT27G-LV2 "$uri" "$root/tests/lv2/sessions/jalv-kt27-g"
restores_saved_state KT27-LV2 urn:mossgate-lab:kt27 "$root/tests/lv2/sessions/jalv-kt27"
finish
