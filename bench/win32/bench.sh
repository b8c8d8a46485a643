#!/usr/bin/env bash
# Start-up figures of the Windows program under Wine, beside two bare Win32 programs built
# here the same way (static, -mwindows, -O2): bare_tray.c, the least a tray program does,
# and bare_calls.c, which makes the platform calls the program makes at start-up, in its
# order, and nothing else. The size of each executable, the time from start to icon
# docked with a warm wineserver, and the resident memory once started (the program: after
# its start-up animation has hidden the window). The three start in turn, run after run,
# so that a change in the machine's load falls on all of them alike. Before the runs,
# window_census.c counts the windows of bare_calls and of the program by kind (top-level,
# child, message-only): the yardstick must make the windows the program makes.
#   bench/win32/bench.sh BUILD_DIR [RUNS]     (BUILD_DIR holds Vellomira.exe; RUNS=11)
# Goals: start-up at most 1.1 x bare_calls'; memory at most the bare tray program's + 8 MB.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?the win32 build directory}" && pwd)
runs=${2:-11}
export VM_SOURCE_DIR=$root
export VM_WINEPREFIX=${VM_WINEPREFIX:-$HOME/.cache/vellomira/wine32}
export VM_PROBE=$build/tests/e2e/wine/vm_probe.exe
. "$root/tests/e2e/wine/wine-desktop.sh"
. "$root/bench/lib.sh"

vm_wine_begin "${VM_ARTIFACTS:-}"
mkdir -p "$VM_WORK/bare" "$VM_WORK/calls" "$VM_WORK/app"
i686-w64-mingw32-gcc-posix -O2 -s -static -mwindows -o "$VM_WORK/bare/bare.exe" "$root/bench/win32/bare_tray.c"
# The anchor runs under the program's own manifest, as the program does.
printf '1 24 "%s"\n' "$build/Vellomira.manifest" >"$VM_WORK/calls/manifest.rc"
i686-w64-mingw32-windres "$VM_WORK/calls/manifest.rc" -o "$VM_WORK/calls/manifest.o"
i686-w64-mingw32-gcc-posix -O2 -s -static -mwindows -o "$VM_WORK/calls/calls.exe" "$root/bench/win32/bare_calls.c" \
  "$VM_WORK/calls/manifest.o" -lcomctl32
i686-w64-mingw32-gcc-posix -O2 -s -static -o "$VM_WORK/census.exe" "$root/bench/win32/window_census.c"
cp "$build/Vellomira.exe" "$VM_WORK/app/Vellomira.exe"

now_us() { echo "${EPOCHREALTIME/./}"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# One start: prints "microseconds-to-dock resident-kB". With TITLE (a window of the
# program), also counts its windows into $VM_WORK/NAME.census.
measure() {
  local name=$1 dir=$2 exe=$3 settled=$4 title=${5:-} t0 t1 pid
  t0=$(now_us)
  vm_wine_spawn "$name" "$dir" "$exe"
  VM_POLL=0.005 vm_until 30 vm_tray_icon || vm_fail "$exe did not dock"
  t1=$(now_us)
  vm_wait 20 "$exe settled" "$settled"
  pid=$(vm_pid "$name")
  echo "$((t1 - t0)) $(rss_kb "$pid")"
  if [ -n "$title" ]; then
    wine "$VM_WORK/census.exe" "$title" 2>/dev/null | tr -d '\r' >"$VM_WORK/$name.census"
  fi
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
measure calls "$VM_WORK/calls" calls.exe bare_settled "Bare calls" >/dev/null
measure app "$VM_WORK/app" Vellomira.exe app_settled "Vellomira V1.5" >/dev/null
census_calls=$(cat "$VM_WORK/calls.census")
census_app=$(cat "$VM_WORK/app.census")
echo "windows of bare calls: $census_calls" >&2
echo "windows of Vellomira:  $census_app" >&2
[ -n "$census_app" ] && [ "$census_calls" = "$census_app" ] ||
  echo "bench: bare_calls.c no longer makes the windows the program makes" >&2
: >"$VM_WORK/bare.txt"
: >"$VM_WORK/calls.txt"
: >"$VM_WORK/app.txt"
for ((i = 0; i < runs; i++)); do
  measure bare "$VM_WORK/bare" bare.exe bare_settled >>"$VM_WORK/bare.txt"
  measure calls "$VM_WORK/calls" calls.exe bare_settled >>"$VM_WORK/calls.txt"
  measure app "$VM_WORK/app" Vellomira.exe app_settled >>"$VM_WORK/app.txt"
done

median_of() { cut -d' ' -f"$2" "$VM_WORK/$1.txt" | vm_bench_median; }
bare_ms=$(median_of bare 1)
calls_ms=$(median_of calls 1)
app_ms=$(median_of app 1)
bare_kb=$(median_of bare 2)
calls_kb=$(median_of calls 2)
app_kb=$(median_of app 2)
bare_size=$(stat -c %s "$VM_WORK/bare/bare.exe")
calls_size=$(stat -c %s "$VM_WORK/calls/calls.exe")
app_size=$(stat -c %s "$VM_WORK/app/Vellomira.exe")
for name in bare calls app; do
  echo "$name, ms to dock: $(cut -d' ' -f1 "$VM_WORK/$name.txt" | awk '{printf "%s%.1f", (NR > 1 ? " " : ""), $1 / 1000}')"
  echo "$name, resident kB: $(cut -d' ' -f2 "$VM_WORK/$name.txt" | tr '\n' ' ')"
done

awk -v bs="$bare_size" -v cs="$calls_size" -v as="$app_size" -v bt="$bare_ms" -v ct="$calls_ms" -v at="$app_ms" \
    -v bk="$bare_kb" -v ck="$calls_kb" -v ak="$app_kb" -v n="$runs" \
    -v tray_ratio="$(vm_bench_ratio "$app_ms" "$bare_ms")" -v ratio="$(vm_bench_ratio "$app_ms" "$calls_ms")" \
    -v same="$([ "$census_calls" = "$census_app" ] && echo yes || echo NO)" 'BEGIN {
  printf "\n%-28s %12s %12s %12s\n", "", "bare tray", "bare calls", "Vellomira"
  printf "%-28s %12d %12d %12d\n", "executable, bytes", bs, cs, as
  printf "%-28s %12.1f %12.1f %12.1f\n", "start to icon docked, ms", bt / 1000, ct / 1000, at / 1000
  printf "%-28s %12.1f %12.1f %12.1f\n", "resident after start, MB", bk / 1024, ck / 1024, ak / 1024
  printf "(medians of %d starts each, in turn, after one warm-up start of each)\n", n
  printf "bare calls makes the windows the program makes: %s\n", same
  printf "start-up against the bare tray program %.2f\n", tray_ratio
  extra = (ak - bk) / 1024
  printf "start-up against the bare calls %.2f (goal <= 1.10): %s\n", ratio, ratio <= 1.1 ? "met" : "MISSED"
  printf "memory over the bare tray program %.1f MB (goal <= 8): %s\n", extra, extra <= 8 ? "met" : "MISSED"
}'
[ "$census_calls" = "$census_app" ]
