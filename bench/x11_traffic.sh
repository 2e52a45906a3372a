#!/usr/bin/env bash
# bench/x11_traffic.sh [PLUGIN] [SECONDS]: what the editor costs the X server with a steady tone playing.
# Runs `ferrox-host editor PLUGIN --steady` for SECONDS (default 12) under strace and counts, on every X
# connection of the process (the host's window and the plug-in's own), the bytes written to the server
# and the waits for a reply (a blocking poll for input: a round trip), from the 2nd second on (opening
# the window sends the whole panel once). On $DISPLAY, or on a private Xvfb when none is set.
# A measurement, not a test: it prints figures and exits 0 when the run completed.
set -euo pipefail
cd "$(dirname "$0")/.."
plugin=${1:-build/linux/shell/KT27G.so}
seconds=${2:-12}
host=${FERROX_HOST:-build/linux/host/ferrox-host}
source scripts/lib/common.sh
ferrox_install_packages strace python3 xvfb >/dev/null || { echo "package installation failed"; exit 1; }
[ -x "$host" ] || { echo "no ferrox-host at $host (build the linux preset)"; exit 1; }
[ -f "$plugin" ] || { echo "no plug-in at $plugin"; exit 1; }
work=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
if [ -z "${DISPLAY:-}" ]; then
  exec 9>"$work/displayfd"
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$work/displayfd" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/displayfd")"
fi
strace -f -qq -ttt -yy -e trace=write,writev,sendmsg,poll,ppoll,close -o "$work/trace" \
  "$host" editor "$plugin" --steady --seconds "$seconds" >/dev/null
python3 - "$work/trace" "$seconds" <<'PY'
import re, sys
path, seconds = sys.argv[1], float(sys.argv[2])
# pid, time, call, fd<what strace knows of it: "UNIX-STREAM:[a->b]">, arguments, result
fd_re = r'(\d+)<(?:[^>-]|-(?!>)|->)*>'
line_re = re.compile(r'^\d+\s+([\d.]+)\s+(\w+)\(' + fd_re + r'(.*)= (-?\d+)')
# a wait for input only, without a time-out: the client blocks until the server answers
wait_re = re.compile(r'^\d+\s+([\d.]+)\s+p?poll\(\[\{fd=' + fd_re + r', events=POLLIN\}\], 1, (-1|NULL)')
x_fds, start, written, waits = set(), None, 0, 0
for line in open(path, errors='replace'):
    w = wait_re.match(line)
    if w:
        if start is not None and int(w.group(2)) in x_fds and float(w.group(1)) - start >= 1.0:
            waits += 1
        continue
    m = line_re.match(line)
    if not m:
        continue
    stamp, call, fd, rest, result = float(m.group(1)), m.group(2), int(m.group(3)), m.group(4), int(m.group(5))
    start = stamp if start is None else start
    if call == 'close':
        x_fds.discard(fd)
        continue
    if call in ('writev', 'write', 'sendmsg') and 'l\\0\\v\\0' in rest[:24]:
        x_fds.add(fd)  # the connection setup of X protocol 11 (little-endian)
    if fd not in x_fds or stamp - start < 1.0:
        continue
    if call in ('writev', 'write', 'sendmsg') and result > 0:
        written += result
span = seconds - 1.0
print(f"bytes to the X server: {written} in {span:.0f} s ({written / span:.0f} bytes/s)")
print(f"round trips (waits for a reply): {waits} in {span:.0f} s ({waits / span:.1f}/s)")
PY
