#!/usr/bin/env bash
# One program per session under Wine: a second start while one runs opens the running
# program's window, as its menu's Open does, adds no icon and ends with status 0. A
# program killed outright does not block the next start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"

today=${VM_TODAY:-2025-02-03}
vm_wine_desktop_begin "$today"

# Docked icons: sockets of the panel, wider than a pixel, holding a shown window.
icons() {
  local panel w plug n=0
  panel=$(vm_tray_panel)
  for w in $(xwininfo -id "$panel" -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
    vm_geometry "$w" || continue
    [ "$WIDTH" -gt 1 ] && [ "$HEIGHT" -gt 1 ] && [ "$(vm_map_state "$w")" = IsViewable ] || continue
    for plug in $(xwininfo -id "$w" -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
      [ "$(vm_map_state "$plug")" = IsViewable ] && n=$((n + 1)) && break
    done
  done
  echo "$n"
}
second_start() {
  local rc=0
  env -C "$VM_WORK/app" LD_PRELOAD="$VM_PRELOAD" timeout 60 wine Vellomira.exe \
    >"$VM_WORK/second-$1.log" 2>&1 || rc=$?
  echo "$rc"
}

vm_wine_app_start
vm_wait 30 "the icon docked" vm_tray_icon
vm_wait 15 "the window hidden after the start-up animation" vm_window_hidden "$VM_TITLE"

rc=$(second_start 1)
[ "$rc" = 0 ] || vm_fail "the second start ended with status $rc"
vm_wait 10 "the first program's window open" vm_window_open "$VM_TITLE"
vm_ended app && vm_fail "the first program ended"
n=$(icons)
[ "$n" = 1 ] || vm_fail "$n icons docked after the second start"
vm_shot 01-opened >/dev/null

# Killed outright: the claim goes with the process.
vm_stop app KILL
vm_wait 15 "the killed program's window gone" vm_window_gone "$VM_TITLE"
vm_wine_spawn app2 "$VM_WORK/app" Vellomira.exe
vm_wait 30 "the window of a new start hidden after its animation" vm_window_hidden "$VM_TITLE"
vm_ended app2 && vm_fail "the start after a crash ended at once: $(cat "$VM_WORK/app2.log")"
rc=$(second_start 2)
[ "$rc" = 0 ] || vm_fail "the second start after a crash ended with status $rc"
vm_wait 10 "the new program's window open" vm_window_open "$VM_TITLE"
vm_log "PASS"
