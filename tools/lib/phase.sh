# Phases of the setup and test scripts: each says when it starts and ends, with its time,
# keeps its output in a log, and says where it stands every 10 s while it runs, so that
# nothing is silent for long (CI and a person at the terminal both see it is alive).
#
#   . tools/lib/phase.sh
#   phase "configure native" "$log" cmake --preset native   # status of the command
#   PHASE_SECONDS                                             # how long the last one took

PHASE_TICK=${PHASE_TICK:-10}
PHASE_TAIL=${PHASE_TAIL:-40}  # lines of the log shown when a phase fails

phase_now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
phase_secs() { printf '%d.%d' $(($1 / 1000)) $(($1 % 1000 / 100)); }

# phase NAME LOG COMMAND...: runs COMMAND with stdin closed and its output in LOG.
phase() {
  local name=$1 log=$2
  shift 2
  local t0 now next rc=0 last
  t0=$(phase_now_ms)
  next=$((t0 + PHASE_TICK * 1000))
  printf '==> %s (log %s)\n' "$name" "$log"
  "$@" >"$log" 2>&1 </dev/null &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.2
    now=$(phase_now_ms)
    if [ "$now" -ge "$next" ]; then
      last=$(tail -n 1 "$log" 2>/dev/null | tr -d '\r' | cut -c1-110) || last=""
      printf '    %s: %s s; %s\n' "$name" "$(phase_secs $((now - t0)))" "${last:-(no output yet)}"
      next=$((now + PHASE_TICK * 1000))
    fi
  done
  wait "$pid" || rc=$?
  PHASE_SECONDS=$(phase_secs $(($(phase_now_ms) - t0)))
  if [ "$rc" -eq 0 ]; then
    printf '<== %s: ok (%s s)\n' "$name" "$PHASE_SECONDS"
  else
    printf '<== %s: FAILED with status %d (%s s); see %s\n' "$name" "$rc" "$PHASE_SECONDS" "$log"
    [ "$PHASE_TAIL" -eq 0 ] || tail -n "$PHASE_TAIL" "$log" | sed 's/^/    | /'
  fi
  return "$rc"
}
