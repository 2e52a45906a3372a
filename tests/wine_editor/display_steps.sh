#!/usr/bin/env bash
# The steps of run.sh that need the X display, run by it directly or inside xvfb-run: a fresh wine
# prefix, the Win32 host on the Windows DLL (saving the editor's window and the host's whole window), then the Linux reference on the Linux build. Each step
# leaves its output in WORK/<step>.out and its exit code in WORK/<step>.rc for run.sh to judge.
# usage: display_steps.sh WORK HOST_EXE DLL REFERENCE_EXE SO
set -uo pipefail
work=$1 host_exe=$2 dll=$3 reference=$4 so=$5

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
step() {  # step NAME SECONDS COMMAND...: runs the command bounded in time
  local name=$1 seconds=$2
  shift 2
  timeout -k 10 "$seconds" "$@" >"$work/$name.out" 2>&1
  echo $? >"$work/$name.rc"
}

step wineboot 180 /usr/lib/wine/wine64 wineboot -i
if [ "$(cat "$work/wineboot.rc")" -eq 0 ]; then
  # Without a window manager wine draws the windows' frames itself only when told so.
  timeout 60 /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  step windows 120 /usr/lib/wine/wine64 "$host_exe" "Z:$dll" "Z:$work/windows.ppm" "Z:$work/windows-whole.ppm"
fi
wineserver -k >/dev/null 2>&1
# After wine has gone, so that no window of it covers the reference's window.
step linux 60 "$reference" "$so" "$work/linux.ppm"
