#!/usr/bin/env bash
# The Linux program's figures against a bare Qt program that shows one tray icon, both
# measured in the same run on a private X server with openbox and trayer:
#   - time from exec to the icon docked in the tray (median of RUNS starts of each, the
#     two started in turn, so that a change in the machine's load falls on both alike),
#   - idle RSS after start-up; for the program also after its window was opened and
#     hidden again, and after a month with the window open (every day of this month
#     picked in turn, so that the picture walks through all its phases), open and then
#     hidden; with the mappings that make the difference (smaps, by file),
#   - wake-ups while hidden: context switches of all threads over IDLE seconds, then
#     system calls of all threads over another IDLE seconds (strace).
# Goals: start-up at most 1.0 x the bare program; RSS at most the bare program's + 6 MB
# after start-up and + 8 MB after the window was used; no wake-ups at all between hourly
# refreshes.
#
#   bench/qt/tray_bench.sh [BUILD_DIR]      (default build/native; RUNS=31 IDLE=60)
# Each start's time spreads over some 21-33 ms on a quiet machine: with 15 starts each the
# ratio of the medians moved between 0.98 and 1.15 x from run to run; 31 narrow it.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/native}" && pwd)
runs=${RUNS:-31}
idle=${IDLE:-60}
export VM_PROGRAM=$build/vellomira VM_EXPECT=$build/tests/e2e/qt/e2e_expect
bare=$build/bench/qt/bare_tray
timer=$build/bench/qt/dock_timer
for f in "$VM_PROGRAM" "$VM_EXPECT" "$bare" "$timer"; do
  [ -x "$f" ] || { echo "missing $f: build the native preset first" >&2; exit 1; }
done
. tests/e2e/qt/common.sh
. bench/lib.sh
vm_session_begin "$build/bench-qt"
vm_start_xvfb 1024x768x24 2>/dev/null
vm_start_wm 2>/dev/null
vm_start_tray trayer 2>/dev/null
vm_expect "$(date +%F)" 2>/dev/null
read -r hide_x hide_y < <(vm_control_point Button2)

PIDS=()
end_pid() {
  kill -TERM "$1" 2>/dev/null || true
  VM_POLL=0.01 vm_until 2 vm_pid_ended "$1" || kill -KILL "$1" 2>/dev/null || true
}
end_pids() {
  local p
  for p in "${PIDS[@]}"; do end_pid "$p"; done
}
vm_on_exit end_pids

# start PROGRAM: starts it through dock_timer; sets PID and MS.
start() {
  local out
  out=$("$timer" "$1")
  PID=$(awk '/^pid/ {print $2}' <<<"$out")
  MS=$(awk '/^docked_ms/ {print $2}' <<<"$out")
  PIDS+=("$PID")
  [ -n "$MS" ] || { echo "$1 did not dock" >&2; exit 1; }
}

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
switches_of() { awk '/ctxt_switches/ {s += $2} END {print s + 0}' "$1/status" 2>/dev/null || echo 0; }
threads() { ls /proc/"$1"/task | wc -l; }
# Resident kB by mapping (file, or [heap], [anon]...), one "name kB" line each, sorted.
maps_kb() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / {name = ($6 == "" ? "[anon]" : $6)} /^Rss:/ {r[name] += $2}
       END {for (n in r) print n, r[n]}' "/proc/$1/smaps" | sort
}
# breakdown LABEL: where the program's resident memory differs from the bare program's,
# largest first (all of it in $VM_WORK/maps-LABEL.txt, the first 12 on stderr).
breakdown() {
  join -a1 -a2 -e0 -o 0,1.2,2.2 <(maps_kb "$bare_pid") <(maps_kb "$ours") |
    awk '{printf "%8d %8d %8d  %s\n", $2, $3, $3 - $2, $1}' | sort -k3,3nr >"$VM_WORK/maps-$1.txt"
  echo "resident kB by mapping, $1 (bare, Vellomira, difference):" >&2
  head -12 "$VM_WORK/maps-$1.txt" >&2
}

declare -A startup times
echo "progress and failures: $VM_WORK/bench.log" >&2
for ((i = 0; i < runs; i++)); do
  for name in bare vellomira; do
    prog=$bare
    [ "$name" = vellomira ] && prog=$VM_PROGRAM
    start "$prog"
    times[$name]+=" $MS"
    end_pid "$PID"
    vm_wait 10 "the icon gone" vm_pid_ended "$PID" 2>>"$VM_WORK/bench.log"
  done
done
for name in bare vellomira; do
  startup[$name]=$(echo "${times[$name]}" | vm_bench_median)
  echo "start-up to docked icon, $name: median ${startup[$name]} ms of${times[$name]}" >&2
done

# Idle: the bare program after start-up; ours after start-up, then opened and hidden.
start "$bare"
bare_pid=$PID
sleep 1
vm_watch_wm_states 2>>"$VM_WORK/bench.log"
start "$VM_PROGRAM"
ours=$PID
vm_wait 10 "the window minimised at start-up" vm_form_was_minimised 2>>"$VM_WORK/bench.log"
vm_wait 20 "the start-up walk to end" vm_form_hidden 2>>"$VM_WORK/bench.log"
bare_rss=$(rss_kb "$bare_pid")
ours_rss=$(rss_kb "$ours")
breakdown start
vm_open_from_tray 2>>"$VM_WORK/bench.log"
vm_wait 10 "the window" vm_form_shown 2>>"$VM_WORK/bench.log"
vm_wait 10 "today's picture" vm_panel_shows bench-open 2>>"$VM_WORK/bench.log"
vm_form_origin
vm_click $((FX + hide_x)) $((FY + hide_y))
vm_wait 5 "the window hidden" vm_form_hidden 2>>"$VM_WORK/bench.log"
ours_rss_used=$(rss_kb "$ours")
breakdown open-hide

# A month with the window open: every day of this month picked in the grid in turn; the
# picture walks to each day's phase, through every picture of the lunation.
vm_open_from_tray 2>>"$VM_WORK/bench.log"
vm_wait 10 "the window" vm_form_shown 2>>"$VM_WORK/bench.log"
vm_form_origin
# The day's picture in the panel, where the layout puts that picture (Image28 stands 3
# pixels higher than the others).
day_picture_shows() {
  vm_picture_at || return 1
  vm_shot bench-day >/dev/null
  vm_region_equal "$VM_WORK/bench-day.png" $((FX + PX)) $((FY + PY)) "$EXPECT/moon.png"
}
year=$(date +%Y) month=$(date +%-m)
last_day=$(date -d "$(date +%Y-%m-01) +1 month -1 day" +%-d)
for ((day = 1; day <= last_day; day++)); do
  read -r _ _ cell_x cell_y < <("$VM_EXPECT" cell "$year" "$month" "$day")
  vm_click $((FX + cell_x)) $((FY + cell_y))
  vm_expect "$(printf '%04d-%02d-%02d' "$year" "$month" "$day")" 2>>"$VM_WORK/bench.log"
  vm_wait 10 "the picture of day $day" day_picture_shows 2>>"$VM_WORK/bench.log"
done
ours_rss_month_open=$(rss_kb "$ours")
breakdown month-open
vm_click $((FX + hide_x)) $((FY + hide_y))
vm_wait 5 "the window hidden" vm_form_hidden 2>>"$VM_WORK/bench.log"
ours_rss_month=$(rss_kb "$ours")
breakdown month-hidden

# Qt's pool of drawing threads ends its threads 30 s after their last picture: a one-off
# after the window was hidden, not an idle wake-up. Wait for them to go.
pooled() { cat /proc/"$1"/task/*/comm 2>/dev/null | grep -c 'Thread (pooled)' || true; }
no_pooled() { [ "$(pooled "$ours")" -eq 0 ]; }
vm_wait 60 "the drawing threads to end" no_pooled 2>>"$VM_WORK/bench.log"

# Two windows of IDLE seconds: first the context switches of every thread, then (since
# tracing itself switches) the system calls of every thread under strace. Attaching
# interrupts each blocked call once (restart_syscall): those are not counted.
declare -A s0
for t in /proc/"$bare_pid"/task/* /proc/"$ours"/task/*; do s0[$t]=$(switches_of "$t"); done
sleep "$idle"  # the measuring window itself
delta() {
  local total=0 t
  for t in /proc/"$1"/task/*; do
    [ -n "${s0[$t]:-}" ] && total=$((total + $(switches_of "$t") - ${s0[$t]}))
  done
  echo "$total"
}
b_switch=$(delta "$bare_pid")
o_switch=$(delta "$ours")
strace -f -c -q -p "$bare_pid" -o "$VM_WORK/strace-bare.txt" &
strace_bare=$!
strace -f -c -q -p "$ours" -o "$VM_WORK/strace-vellomira.txt" &
strace_ours=$!
sleep "$idle"  # the measuring window itself
kill -INT "$strace_bare" "$strace_ours"
wait "$strace_bare" "$strace_ours" || true
syscalls() {
  awk '$NF == "total" {t = $4} $NF == "restart_syscall" {r = $4} END {print t - r}' "$1"
}
b_calls=$(syscalls "$VM_WORK/strace-bare.txt")
o_calls=$(syscalls "$VM_WORK/strace-vellomira.txt")

ratio=$(vm_bench_ratio "${startup[vellomira]}" "${startup[bare]}")
per_minute() { awk -v n="$1" -v s="$idle" 'BEGIN {printf "%.1f", n * 60 / s}'; }
# over KB GOAL: KB over the bare program's resident memory, in MB, and whether that is
# within GOAL MB (from the kB, not the rounded figure).
over() {
  awk -v k="$1" -v b="$bare_rss" -v g="$2" \
    'BEGIN {printf "%+.2f: %s", (k - b) / 1024, k - b <= g * 1024 ? "met" : "MISSED"}'
}
startup_met=$(awk -v o="${startup[vellomira]}" -v b="${startup[bare]}" 'BEGIN {print o <= b ? "met" : "MISSED"}')
mb() { vm_bench_mb "$1"; }
cat <<REPORT
figure                                   bare Qt tray   Vellomira      goal
start-up to docked icon (median, ms)     ${startup[bare]}          ${startup[vellomira]}          <= 1.0 x bare (now ${ratio} x: $startup_met)
idle RSS after start-up (MB)             $(mb "$bare_rss")           $(mb "$ours_rss")           <= bare + 6 (now $(over "$ours_rss" 6))
idle RSS after open and hide (MB)        -              $(mb "$ours_rss_used")           <= bare + 8 (now $(over "$ours_rss_used" 8))
RSS after a month, window open (MB)      -              $(mb "$ours_rss_month_open")           <= bare + 8 (now $(over "$ours_rss_month_open" 8))
idle RSS after the month, hidden (MB)    -              $(mb "$ours_rss_month")           <= bare + 8 (now $(over "$ours_rss_month" 8))
system calls while hidden (per minute)   $(per_minute "$b_calls")            $(per_minute "$o_calls")            0
context switches while hidden (/min)     $(per_minute "$b_switch")            $(per_minute "$o_switch")            0
threads                                  $(threads "$bare_pid")              $(threads "$ours")
(start-up: medians of $runs starts of each, in turn; RSS: one start of each, the bare
program started just before ours; resident kB by mapping in $VM_WORK/maps-*.txt)
REPORT
