# Shell helpers for end-to-end tests on a private X desktop: an Xvfb server, a window
# manager, a notification-area host, waiting on conditions, screenshots and cleanup.
# Generic: the Linux program's tests and the Windows program's tests under Wine use them.
#
#   . tests/e2e/lib/desktop.sh
#   vm_session_begin "$artifacts_dir"  # work dir, private XDG_RUNTIME_DIR and HOME, traps
#   vm_on_exit COMMAND...              # one more cleanup step at exit (last added, first run)
#   vm_start_xvfb 1024x768x24          # exports DISPLAY
#   vm_start_wm                        # openbox, waits until it manages the screen
#   vm_start_tray trayer               # or tint2; waits until it owns the tray selection
#   vm_spawn app ./program             # any process; log in $VM_WORK/app.log
#   vm_wait 10 "the window" vm_window_by_name "Title"
#   vm_until 5 COMMAND...              # the same, answering false instead of failing
#   vm_shot step1                      # $VM_WORK/step1.png
#   vm_stop app                        # every process still running is stopped at exit
#
# Waits poll a condition every 50 ms (VM_POLL seconds) up to a timeout and fail the test
# with a message; nothing waits for a fixed time. Every timeout is multiplied by
# VM_TIMEOUT_SCALE (default 1; e.g. 2.5 on a slow machine), deadlines in microseconds of
# EPOCHREALTIME. Whether a process has ended is read from /proc (a zombie
# counts as ended), since the reaper of this container can be slow.

VM_E2E_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
VM_PY=${VM_PY:-/usr/bin/python3}
VM_XTOOL=("$VM_PY" "$VM_E2E_LIB/xtool.py")
declare -ga VM_PROCS=()
declare -gA VM_PID=()

# One EXIT trap for the script, set by the first step: vm_on_exit COMMAND... adds a step;
# at exit the steps run from the last added to the first, each whatever the others did,
# each seeing the script's exit status in $?, which stays the script's. The session's
# end (every process stopped, the logs of a failure shown) is the step vm_session_begin
# adds: a step added after it runs while the desktop is still up, one added before it
# once the desktop's processes are stopped. vm_exit_drop COMMAND... takes back the last
# step added as COMMAND, for a cleanup that the script then does itself.
[ -n "${VM_EXIT_STEPS+set}" ] || declare -ga VM_EXIT_STEPS=()
vm_on_exit() {
  VM_EXIT_STEPS+=("$(printf '%q ' "$@")")
  trap vm_exit_steps EXIT
}
vm_exit_drop() {
  local step i
  step=$(printf '%q ' "$@")
  for ((i = ${#VM_EXIT_STEPS[@]} - 1; i >= 0; i--)); do
    if [ "${VM_EXIT_STEPS[i]}" = "$step" ]; then
      VM_EXIT_STEPS=("${VM_EXIT_STEPS[@]:0:i}" "${VM_EXIT_STEPS[@]:i+1}")
      return 0
    fi
  done
  vm_fail "no exit step '$*' to take back"
}
vm_exit_steps() {
  local rc=$? i
  # Every step must run whatever fails, an unset variable in one included.
  set +eu
  for ((i = ${#VM_EXIT_STEPS[@]} - 1; i >= 0; i--)); do
    (exit "$rc")
    eval "${VM_EXIT_STEPS[i]}"
  done
  return "$rc"
}

vm_log() { printf '[%s] %s\n' "$(date +%T.%3N)" "$*" >&2; }
vm_fail() {
  vm_log "FAIL: $*"
  exit 1
}

# vm_session_begin [DIR]: DIR (made empty) or a temporary directory keeps logs and
# screenshots; XDG_RUNTIME_DIR and HOME point to fresh private directories inside it.
vm_session_begin() {
  if [ -n "${1:-}" ]; then
    VM_WORK=$1
    rm -rf "$VM_WORK"
    mkdir -p "$VM_WORK"
  else
    VM_WORK=$(mktemp -d /tmp/vm-e2e.XXXXXX)
  fi
  export VM_WORK
  mkdir -p "$VM_WORK/runtime" "$VM_WORK/home"
  chmod 0700 "$VM_WORK/runtime"
  export XDG_RUNTIME_DIR="$VM_WORK/runtime" HOME="$VM_WORK/home"
  # No session bus: nothing may find a StatusNotifierItem host or start a bus of its own.
  export DBUS_SESSION_BUS_ADDRESS="disabled:"
  unset WAYLAND_DISPLAY XDG_SESSION_TYPE SESSION_MANAGER
  vm_on_exit vm_session_end
  trap 'vm_log "interrupted (INT)"; exit 130' INT
  trap 'vm_log "interrupted (TERM)"; exit 143' TERM
}

vm_session_end() {
  local rc=$?
  local i
  # Under errexit one failing step (wait reports the signal that ended a process) would
  # end the cleanup and leave the rest of the desktop running.
  set +e
  # waits: 0 (each process's stop is counted where vm_spawn starts it)
  for ((i = ${#VM_PROCS[@]} - 1; i >= 0; i--)); do
    vm_stop "${VM_PROCS[i]}"
  done
  if [ "$rc" -ne 0 ]; then
    vm_log "logs and screenshots: $VM_WORK"
    for f in "$VM_WORK"/*.log; do
      [ -s "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
    done
  fi
  return "$rc"
}

# vm_spawn NAME COMMAND...: starts COMMAND in the background, its output in NAME.log.
# waits: as vm_stop (the process's stop by vm_session_end at exit)
vm_spawn() {
  local name=$1
  shift
  "$@" >"$VM_WORK/$name.log" 2>&1 &
  VM_PID[$name]=$!
  VM_PROCS+=("$name")
}

vm_pid() { echo "${VM_PID[$1]:-}"; }

# vm_exit_status NAME: the exit status of a process started by vm_spawn that has ended.
vm_exit_status() {
  local rc=0
  wait "$(vm_pid "$1")" || rc=$?
  echo "$rc"
}

# True when the process has ended (gone, or a zombie not yet reaped).
vm_pid_ended() {
  local pid=$1 state
  [ -n "$pid" ] || vm_fail "no such process"
  [ -r "/proc/$pid/stat" ] || return 0
  state=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f1)
  [ -z "$state" ] || [ "$state" = Z ] || [ "$state" = X ]
}
vm_ended() { vm_pid_ended "$(vm_pid "$1")"; }

# vm_stop NAME [SIGNAL]: ends a process started by vm_spawn and reaps it.
vm_stop() {
  local name=$1 sig=${2:-TERM} pid
  pid=$(vm_pid "$name")
  [ -n "$pid" ] || return 0
  if ! vm_pid_ended "$pid"; then
    kill "-$sig" "$pid" 2>/dev/null || true
    vm_until 5 vm_pid_ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
  unset "VM_PID[$name]"
  return 0
}

# vm_us DECIMAL: prints DECIMAL (seconds, "2" or "0.25") in microseconds.
vm_us() {
  local v=$1 int frac=""
  [[ $v =~ ^[0-9]*(\.[0-9]*)?$ && $v =~ [0-9] ]] || vm_fail "not a number of seconds: '$v'"
  int=${v%%.*}
  [[ $v != *.* ]] || frac=${v#*.}
  frac=${frac}000000
  echo $((10#${int:-0} * 1000000 + 10#${frac:0:6}))
}
VM_SCALE_MILLI=$(($(vm_us "${VM_TIMEOUT_SCALE:-1}") / 1000))
[ "$VM_SCALE_MILLI" -gt 0 ] || vm_fail "VM_TIMEOUT_SCALE must be above 0"

# vm_until SECONDS COMMAND...: polls COMMAND (in this shell, output discarded) every
# VM_POLL seconds (0.05; 0 for no pause) until it succeeds; false when SECONDS (scaled)
# have passed without. VM_WAITED_MS is the time it took.
vm_until() {
  local t0=${EPOCHREALTIME/./} budget
  budget=$(($(vm_us "$1") * VM_SCALE_MILLI / 1000))
  shift
  local poll=${VM_POLL:-0.05} deadline=$((t0 + budget)) now
  while :; do
    if "$@" >/dev/null 2>&1; then
      VM_WAITED_MS=$(((${EPOCHREALTIME/./} - t0) / 1000))
      return 0
    fi
    now=${EPOCHREALTIME/./}
    if [ "$now" -ge "$deadline" ]; then
      VM_WAITED_MS=$(((now - t0) / 1000))
      return 1
    fi
    [ "$poll" = 0 ] || sleep "$poll"
  done
}

# vm_wait SECONDS WHAT COMMAND...: polls COMMAND until it succeeds; fails the test
# naming WHAT when it has not succeeded within SECONDS (scaled).
vm_wait() {
  local timeout=$1 what=$2
  shift 2
  if vm_until "$timeout" "$@"; then
    vm_log "ok: $what ($VM_WAITED_MS ms)"
    return 0
  fi
  vm_fail "timed out after $VM_WAITED_MS ms (limit ${timeout}s x ${VM_TIMEOUT_SCALE:-1}) waiting for $what"
}

# vm_first LINES: the first line of LINES (nothing when empty). Producers are captured
# and then cut: a pipe into head or grep -q may end the producer with SIGPIPE, which
# pipefail turns into a failure after the answer was found.
vm_first() { [ -z "$1" ] || printf '%s\n' "${1%%$'\n'*}"; }

# vm_start_xvfb [WxHxD]: a private X server; exports DISPLAY.
vm_start_xvfb() {
  local geometry=${1:-1024x768x24} fdfile="$VM_WORK/displayfd"
  : >"$fdfile"
  vm_spawn xvfb sh -c 'exec Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$2"' \
    xvfb "$geometry" "$fdfile"
  vm_wait 20 "Xvfb's display number" grep -q '[0-9]' "$fdfile"
  DISPLAY=":$(tr -dc 0-9 <"$fdfile")"
  export DISPLAY
  vm_wait 10 "the X server on $DISPLAY" xdpyinfo
}

vm_wm_running() {
  local out
  out=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
  [[ $out == *"window id"* ]]
}

# vm_start_wm: openbox with its default configuration.
vm_start_wm() {
  vm_spawn wm openbox --sm-disable
  vm_wait 15 "the window manager" vm_wm_running
}

vm_tray_owner() { "${VM_XTOOL[@]}" selection-owner "_NET_SYSTEM_TRAY_S0"; }
vm_tray_present() { [ "$(vm_tray_owner)" != 0x0 ]; }

# vm_start_tray trayer|tint2: a notification-area host at the bottom right.
vm_start_tray() {
  local kind=${1:-trayer}
  case $kind in
    trayer)
      vm_spawn tray trayer --edge bottom --align right --widthtype request --height 24 \
        --SetDockType true --SetPartialStrut true --transparent false --tint 0x303030 ;;
    tint2)
      vm_wm_running || vm_fail "tint2 needs the window manager first"
      vm_spawn tray tint2 ;;
    *) vm_fail "unknown tray host $kind" ;;
  esac
  vm_wait 15 "the notification area ($kind)" vm_tray_present
}

# vm_watch_wm_states: from now on every change of a top-level window's WM_STATE is kept
# in $VM_WORK/wm-states (see xtool.py wm-states); vm_had_wm_state WINDOW STATE asks it.
vm_watch_wm_states() {
  : >"$VM_WORK/wm-states"
  vm_spawn wm-states "${VM_XTOOL[@]}" wm-states "$VM_WORK/wm-states"
  vm_wait 10 "the watch on the window states" grep -qx ready "$VM_WORK/wm-states"
}
vm_had_wm_state() { grep -qx "$(($1)) $2" "$VM_WORK/wm-states"; }

# vm_exact_name TEXT: the pattern that xdotool search (an extended regular expression)
# matches only for a name or class that is TEXT itself: "." and "(" in a title are
# taken literally.
vm_exact_name() {
  local text=$1 out="" c i
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case $c in
      [][\\.*^\$+?\(\)\{\}\|]) out+="\\$c" ;;
      *) out+=$c ;;
    esac
  done
  printf '^%s$\n' "$out"
}

# vm_window_by_name NAME: ids of windows whose name is exactly NAME (also unmanaged ones).
vm_window_by_name() { xdotool search --name "$(vm_exact_name "$1")" 2>/dev/null; }
vm_window_visible() {
  local ids
  ids=$(xdotool search --onlyvisible --name "$(vm_exact_name "$1")" 2>/dev/null) || true
  [ -n "$ids" ]
}
vm_window_gone() { ! vm_window_visible "$1"; }

# vm_geometry WINDOW: sets X Y WIDTH HEIGHT (absolute position of the window's inside).
# shellcheck disable=SC2034  # the caller reads them
vm_geometry() {
  local line
  line=$(xwininfo -id "$1" 2>/dev/null) || return 1
  X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$line")
  Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$line")
  WIDTH=$(awk '/Width:/ {print $2}' <<<"$line")
  HEIGHT=$(awk '/Height:/ {print $2}' <<<"$line")
  [ -n "$X" ]
}

vm_map_state() { xwininfo -id "$1" 2>/dev/null | awk '/Map State/ {print $3}'; }

# vm_shot NAME: a screenshot of the whole screen as $VM_WORK/NAME.png; prints its path.
vm_shot() {
  local out="$VM_WORK/$1.png"
  import -window root "$out" || vm_fail "screenshot $1"
  echo "$out"
}

# vm_has_state WINDOW ATOM: 0 when _NET_WM_STATE of WINDOW holds ATOM, 1 when not, 2 when
# the window is gone (said on stderr).
vm_has_state() { "${VM_XTOOL[@]}" has-net-wm-state "$1" "$2"; }

# vm_region_equal SHOT X Y REFERENCE [RX RY W H]: the region equals the reference image.
vm_region_equal() { "${VM_XTOOL[@]}" region-equal "$@"; }

# vm_click X Y [BUTTON]: moves the pointer and presses and releases a button.
vm_click() { xdotool mousemove --sync "$1" "$2" click "${3:-1}"; }
