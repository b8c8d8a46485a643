#!/usr/bin/env bash
# Start-up figures of the Windows program under Wine, beside two bare Win32 programs built
# here the same way (static, -mwindows, -O2): bare_tray.c, the least a tray program does,
# and bare_calls.c, which makes the platform calls the program's design asks for at
# start-up and nothing else. The size of each executable, the time from start to icon
# docked with a warm wineserver, and the resident memory once started (the program: after
# its start-up animation has hidden the window). The three start in turn, run after run,
# so that a change in the machine's load falls on all of them alike.
#   bench/win32/bench.sh BUILD_DIR [RUNS]     (BUILD_DIR holds Vellomira.exe)
# Goals: start-up within 1.2 x bare_calls'; memory within the bare tray program's + 12 MB.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?the win32 build directory}" && pwd)
runs=${2:-7}
export VM_SOURCE_DIR=$root
export VM_WINEPREFIX=${VM_WINEPREFIX:-$HOME/.cache/vellomira/wine32}
export VM_PROBE=$build/tests/e2e/wine/vm_probe.exe
. "$root/tests/e2e/wine/wine-desktop.sh"

vm_wine_begin "${VM_ARTIFACTS:-}"
mkdir -p "$VM_WORK/bare" "$VM_WORK/calls" "$VM_WORK/app"
i686-w64-mingw32-gcc-posix -O2 -s -static -mwindows -o "$VM_WORK/bare/bare.exe" "$root/bench/win32/bare_tray.c"
i686-w64-mingw32-gcc-posix -O2 -s -static -mwindows -o "$VM_WORK/calls/calls.exe" "$root/bench/win32/bare_calls.c"
cp "$build/Vellomira.exe" "$VM_WORK/app/Vellomira.exe"

now_us() { echo "${EPOCHREALTIME/./}"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# One start: prints "microseconds-to-dock resident-kB".
measure() {
  local name=$1 dir=$2 exe=$3 settled=$4 t0 t1 pid
  t0=$(now_us)
  vm_wine_spawn "$name" "$dir" "$exe"
  VM_POLL=0.005 vm_until 30 vm_tray_icon || vm_fail "$exe did not dock"
  t1=$(now_us)
  vm_wait 20 "$exe settled" "$settled"
  pid=$(vm_pid "$name")
  echo "$((t1 - t0)) $(rss_kb "$pid")"
  VM_PROCESS_CLASS=$exe
  VM_PROCESS_CLASS=${VM_PROCESS_CLASS,,}
  vm_open_menu
  vm_choose_in_menu last
  vm_wait 10 "$exe ended" vm_ended "$name"
  vm_wait 10 "its icon gone" vm_no_tray_icon
}
bare_settled() { true; }
# The window's title carries the version of this build's project().
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || vm_fail "no project version in $build/CMakeCache.txt"
app_settled() { vm_window_hidden "Vellomira V$version"; }

# Warm the server and the page cache with one start of each, then alternate.
measure bare "$VM_WORK/bare" bare.exe bare_settled >/dev/null
measure calls "$VM_WORK/calls" calls.exe bare_settled >/dev/null
measure app "$VM_WORK/app" Vellomira.exe app_settled >/dev/null
: >"$VM_WORK/bare.txt"
: >"$VM_WORK/calls.txt"
: >"$VM_WORK/app.txt"
for ((i = 0; i < runs; i++)); do
  measure bare "$VM_WORK/bare" bare.exe bare_settled >>"$VM_WORK/bare.txt"
  measure calls "$VM_WORK/calls" calls.exe bare_settled >>"$VM_WORK/calls.txt"
  measure app "$VM_WORK/app" Vellomira.exe app_settled >>"$VM_WORK/app.txt"
done

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
bare_ms=$(cut -d' ' -f1 "$VM_WORK/bare.txt" | median)
calls_ms=$(cut -d' ' -f1 "$VM_WORK/calls.txt" | median)
app_ms=$(cut -d' ' -f1 "$VM_WORK/app.txt" | median)
bare_kb=$(cut -d' ' -f2 "$VM_WORK/bare.txt" | median)
calls_kb=$(cut -d' ' -f2 "$VM_WORK/calls.txt" | median)
app_kb=$(cut -d' ' -f2 "$VM_WORK/app.txt" | median)
bare_size=$(stat -c %s "$VM_WORK/bare/bare.exe")
calls_size=$(stat -c %s "$VM_WORK/calls/calls.exe")
app_size=$(stat -c %s "$VM_WORK/app/Vellomira.exe")
for name in bare calls app; do
  echo "$name, ms to dock: $(cut -d' ' -f1 "$VM_WORK/$name.txt" | awk '{printf "%s%.1f", (NR > 1 ? " " : ""), $1 / 1000}')"
done

awk -v bs="$bare_size" -v cs="$calls_size" -v as="$app_size" -v bt="$bare_ms" -v ct="$calls_ms" -v at="$app_ms" \
    -v bk="$bare_kb" -v ck="$calls_kb" -v ak="$app_kb" -v n="$runs" 'BEGIN {
  printf "\n%-28s %12s %12s %12s\n", "", "bare tray", "bare calls", "Vellomira"
  printf "%-28s %12d %12d %12d\n", "executable, bytes", bs, cs, as
  printf "%-28s %12.1f %12.1f %12.1f\n", "start to icon docked, ms", bt / 1000, ct / 1000, at / 1000
  printf "%-28s %12.1f %12.1f %12.1f\n", "resident after start, MB", bk / 1024, ck / 1024, ak / 1024
  printf "(medians of %d starts each, in turn, after one warm-up start of each)\n", n
  printf "start-up against the bare tray program %.2f\n", at / bt
  ratio = at / ct; extra = (ak - bk) / 1024
  printf "start-up against the bare calls %.2f (goal <= 1.20): %s\n", ratio, ratio <= 1.2 ? "met" : "MISSED"
  printf "memory over the bare tray program %.1f MB (goal <= 12): %s\n", extra, extra <= 12 ? "met" : "MISSED"
}'
