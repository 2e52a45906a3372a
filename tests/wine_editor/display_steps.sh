#!/usr/bin/env bash
# The steps of run.sh that need the X display, run by it directly or inside xvfb-run: a fresh wine
# prefix, the Win32 host on the Windows DLL (saving the editor's window and the host's whole window),
# the DPI-aware host and a DPI-unaware one at 192 DPI, then the Linux reference on the Linux build. Each step
# leaves its output in WORK/<step>.out and its exit code in WORK/<step>.rc for run.sh to judge.
# usage: display_steps.sh WORK HOST_EXE DLL REFERENCE_EXE SO DPI_HOST_EXE
set -uo pipefail
work=$1 host_exe=$2 dll=$3 reference=$4 so=$5 dpi_exe=$6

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
  # The desktop at 200 % (192 DPI): a DPI-aware host gets the 2x editor, one that is not keeps 1x.
  timeout 60 /usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
  wineserver -w
  step dpi 120 /usr/lib/wine/wine64 "$dpi_exe" "Z:$dll" "Z:$work/windows-2x.ppm" "Z:$work/windows-2x-whole.ppm"
  step dpi-unaware 120 /usr/lib/wine/wine64 "$dpi_exe" --unaware "Z:$dll" "Z:$work/windows-unaware.ppm"
fi
wineserver -k >/dev/null 2>&1
# After wine has gone, so that no window of it covers the reference's window.
step linux 60 "$reference" "$so" "$work/linux.ppm"
