# Sourced by the Ardour runners (tests/ardour/run.sh, tests/lv2/ardour.sh): a HOME of its own under the
# folder in $work with an export preset for 32-bit float WAV at the session rate (so no dither or
# rounding colours the levels, id in $preset_id), and the level helpers the checks share.

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
mkdir -p "$XDG_CONFIG_HOME/ardour7/export" "$XDG_CACHE_HOME"

preset_id=3f6c1a52-7d3b-4f0e-9a51-6b2f8f0c2701
cat >"$XDG_CONFIG_HOME/ardour7/export/ferrox-float.preset" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$preset_id" name="Float WAV for tests">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/><Field name="session" enabled="0"/><Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/><Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/><Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
EOF

rms_db() {  # rms_db FILE: overall RMS level in dB of both channels
  sox "$1" -n stats 2>&1 | awk '/^RMS lev dB/ {print $4; exit}'
}
within() {  # within VALUE TARGET TOLERANCE
  awk -v v="$1" -v t="$2" -v d="$3" 'BEGIN { exit !(v != "" && v - t <= d && t - v <= d) }'
}

# Uniform hiss of +-0.5 at -66 dB, through the saturation's small-signal slope 2/sqrt(pi).
hiss_default_db=$(awk 'BEGIN { print 20*log(0.5/sqrt(3))/log(10) - 66 + 20*log(2/sqrt(3.14159265358979))/log(10) }')
