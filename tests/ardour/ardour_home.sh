# Sourced by the Ardour runners (tests/ardour/run.sh, tests/lv2/ardour.sh): a HOME of its own under the
# folder in $work, and the level helpers and checks they share (the runner has sourced
# tests/lib/check_runner.sh). The renders are the session's own 32-bit float files, so no dither or
# rounding colours the levels.

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

rms_db() {  # rms_db FILE: overall RMS level in dB of both channels
  sox "$1" -n stats 2>&1 | awk '/^RMS lev dB/ {print $4; exit}'
}
within() {  # within VALUE TARGET TOLERANCE
  awk -v v="$1" -v t="$2" -v d="$3" 'BEGIN { exit !(v != "" && v - t <= d && t - v <= d) }'
}

# Uniform hiss of +-0.5 at -66 dB, through the saturation's small-signal slope 2/sqrt(pi).
hiss_default_db=$(awk 'BEGIN { print 20*log(0.5/sqrt(3))/log(10) - 66 + 20*log(2/sqrt(3.14159265358979))/log(10) }')

# check_levels ID SESSION QUIET QUIET_TEXT LOUD LOUD_TEXT: the hiss alone in the renders QUIET (at the
# default level) and LOUD (30 dB up), and the render after the reload against the one before the save.
check_levels() {
  local id=$1 out=$2/out quiet_text=$4 loud_text=$6 quiet loud before after rise
  quiet=$(rms_db "$out/$3.wav" 2>/dev/null)
  loud=$(rms_db "$out/$5.wav" 2>/dev/null)
  before=$(rms_db "$out/before-save.wav" 2>/dev/null)
  after=$(rms_db "$out/after-load.wav" 2>/dev/null)
  if within "$quiet" "$hiss_default_db" 1.0; then
    pass "$id: hiss alone at \"Hiss dB\" $quiet_text measures $quiet dB RMS (expected $hiss_default_db)"
  else
    fail "$id: hiss level" "'${quiet}' dB RMS at $quiet_text, expected $hiss_default_db +-1"
  fi
  rise=$(awk -v a="$loud" -v b="$quiet" 'BEGIN { if (a != "" && b != "") print a - b }')
  if within "$rise" 30 0.5; then
    pass "$id: \"Hiss dB\" $quiet_text -> $loud_text raises the rendered level by $rise dB"
  else
    fail "$id: port change" "\"Hiss dB\" $quiet_text -> $loud_text raises the level by '${rise}' dB, expected 30 +-0.5"
  fi
  if within "$after" "$before" 0.5 && awk -v a="$after" 'BEGIN { exit !(a > -100) }'; then
    pass "$id: the loaded session sounds like the saved one ($before dB before, $after dB after)"
  else
    fail "$id: reload" "level before save '${before}' dB, after load '${after}' dB"
  fi
}
