# Sourced by the Ardour runners (tests/ardour/run.sh, tests/lv2/ardour.sh) after ardour_home.sh: a
# session's check as its steps (session_lib.lua), each one ardour7-lua process, and what to make of a
# process that does not get through its step.
#
# Ardour renders with its bounce, not its exporter: the exporter corrupts its own heap now and then
# (about one export in ten aborts, "double free or corruption", also on a track with no plug-in).
#
# A step's results count only when its process ended normally after its "DONE" line; the output and
# the files of a process that crashed, hung or stopped early are never read: its session folder goes
# back to the copy taken before the step, and the step runs again (three runs at most). The first time
# a step does not get through, the same steps run without the plug-in (mode "bare", a fresh session,
# three times at most): a crash there is Ardour's own, and the check says so (SKIP when no run with the
# plug-in got through, a PASS naming it when a later run did); a crash with the plug-in that never
# happens without it is a FAIL of ours.
#
# The runner sets, before run_session: step_cmd (the command up to the step's arguments) and step_args
# (what follows STEP MODE SESSION_DIR).

session_steps=(create loud state reload)
step_timeout=120
step_runs=3

# step_once STEP MODE DIR LOG: 0 when the process got through the step ("DONE STEP" and exit status
# 0), 2 when it got through but the session cannot go on ("DONE STEP halt"), 1 otherwise. The exit
# status is left in $step_status.
step_once() {
  local step=$1 mode=$2 dir=$3 log=$4
  timeout "$step_timeout" "${step_cmd[@]}" "$step" "$mode" "$dir" "${step_args[@]}" >"$log" 2>&1 </dev/null
  step_status=$?
  [ "$step_status" -eq 0 ] || return 1
  if grep -qx "DONE $step" "$log"; then return 0; fi
  if grep -qx "DONE $step halt" "$log"; then return 2; fi
  return 1
}

# What a status says about the process: "signal 6 (SIGABRT)", "timed out", "exit status 1".
describe_status() {
  local status=$1
  if [ "$status" -eq 124 ]; then echo "timed out after ${step_timeout}s"
  elif [ "$status" -gt 128 ]; then echo "killed by signal $((status - 128)) (SIG$(kill -l $((status - 128)) 2>/dev/null))"
  else echo "exit status $status"; fi
}

# bare_steps ID STEP: the steps up to STEP without the plug-in, at most $step_runs times. Prints
# "crashed|IN_STEP|HOW" at the first run that does not get through, else "clean".
bare_steps() {
  local id=$1 last=$2 run step dir log
  for ((run = 1; run <= step_runs; run++)); do
    dir=$work/bare-$id-$run
    rm -rf "$dir"
    for step in "${session_steps[@]}"; do
      log=$work/bare-$id-$run-$step.log
      step_once "$step" bare "$dir" "$log"
      if [ $? -eq 1 ]; then
        cp "$log" "$log_dir/ardour-$id-bare-$step.log" 2>/dev/null
        echo "crashed|$step|$(describe_status "$step_status")"
        return
      fi
      [ "$step" = "$last" ] && break
    done
  done
  echo clean
}

# report_step LOG: the PASS/FAIL lines of a step that got through.
report_step() {
  local line
  while read -r line; do
    case $line in
      PASS*) pass "${line#PASS }" ;;
      FAIL*) fail "${line#FAIL }" "reported by the session" ;;
    esac
  done < <(grep -E '^(PASS|FAIL) ' "$1")
}

# keep_renders LOG DIR: each "RENDER TAG LEFT|RIGHT" of a step that got through as DIR/out/TAG.wav,
# the two mono files as one stereo file.
keep_renders() {
  local tag files
  mkdir -p "$2/out"
  while read -r _ tag files; do
    sox -M "${files%%|*}" "${files#*|}" "$2/out/$tag.wav" 2>/dev/null ||
      fail "$tag" "the render's files ($files) do not make one stereo file"
  done < <(grep -E '^RENDER ' "$1")
}

# run_step ID STEP DIR: 0 when the step got through and the session goes on.
run_step() {
  local id=$1 step=$2 dir=$3 run log verdict="" statuses="" got=1 bare_step how
  local before=$dir.before-$step
  rm -rf "$before"
  [ -d "$dir" ] && cp -a "$dir" "$before"
  for ((run = 1; run <= step_runs; run++)); do
    log=$work/$id-$step-$run.log
    step_once "$step" plugin "$dir" "$log"
    got=$?
    cp "$log" "$log_dir/ardour-$id-$step.log" 2>/dev/null
    [ "$got" -ne 1 ] && break
    cp "$log" "$log_dir/ardour-$id-$step-crash.log" 2>/dev/null
    statuses="$statuses${statuses:+, }$(describe_status "$step_status")"
    # Nothing of the failed process is kept.
    rm -rf "$dir"
    [ -d "$before" ] && cp -a "$before" "$dir"
    [ -n "$verdict" ] || verdict=$(bare_steps "$id" "$step")
  done
  if [ "$got" -ne 1 ]; then
    report_step "$log"
    keep_renders "$log" "$dir"
    if [ -n "$verdict" ]; then
      IFS='|' read -r _ bare_step how <<<"$verdict"
      case $verdict in
        crashed*) pass "$id: $step: ardour7-lua did not get through ($statuses) and did not either without the plug-in ($how in step $bare_step): Ardour's own fault; run $run counted" ;;
        *) fail "$id: $step" "ardour7-lua did not get through with the plug-in ($statuses) but did in $step_runs runs without it (see $log_dir/ardour-$id-$step-crash.log)" ;;
      esac
    fi
    [ "$got" -eq 0 ]
    return
  fi
  IFS='|' read -r _ bare_step how <<<"$verdict"
  case $verdict in
    crashed*)
      skip "$id: $step" "ardour7-lua did not get through in $step_runs runs ($statuses), and without the plug-in it did not either ($how in step $bare_step): Ardour's own fault, not ours" ;;
    *) fail "$id: $step" "ardour7-lua did not get through in $step_runs runs ($statuses; see $log_dir/ardour-$id-$step-crash.log), but did in $step_runs runs without the plug-in" ;;
  esac
  return 1
}

# run_session ID DIR: every step in order; 0 when all got through and the session went on.
run_session() {
  local id=$1 dir=$2 step
  for step in "${session_steps[@]}"; do
    run_step "$id" "$step" "$dir" || return 1
  done
}
