#!/usr/bin/env bash
# Started before the notification area is ready: a stand-in in front of Wine's refuses
# the program's first adds, as a shell does that is not up yet at log-on. The program
# tries again on its back-off (1, 2, 4 ... s) and its icon docks with today's phase.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"

today=${VM_TODAY:-2025-02-03}
vm_wine_desktop_begin "$today"
read -r _ today_n <<<"$(vm_artwork_of "$today")"

# Start-up makes three adds (the start icon, then today's twice); the retries after 1 and
# 3 s are refused too, the one after 7 s is let through.
refused=5
vm_refusing_tray_start "$refused"

vm_wine_app_start
vm_wait 30 "the icon docked" vm_tray_icon
vm_wait 15 "today's phase icon (TrayIcon$today_n)" vm_tray_icon_shows "$VM_ARTWORK/icons/TrayIcon$today_n.ico"
vm_wait 15 "the window hidden" vm_window_hidden "$VM_TITLE"

tr -d '\r' <"$VM_WORK/stand_in.log" | awk '$2 == "add"' >"$VM_WORK/adds"
vm_log "adds: $(tr '\n' ';' <"$VM_WORK/adds")"
[ "$(grep -c ' refused$' "$VM_WORK/adds")" = "$refused" ] || vm_fail "not $refused refused adds"
[ "$(grep -c ' accepted$' "$VM_WORK/adds")" = 1 ] || vm_fail "not one accepted add"
[ "$(tail -n1 "$VM_WORK/adds" | awk '{print $3}')" = accepted ] || vm_fail "an add after the accepted one"
# The waits between the last four adds: 1, 2 and 4 s, give or take Wine's timers.
read -r -d '' w1 w2 w3 < <(tail -n4 "$VM_WORK/adds" | awk 'NR > 1 {print $1 - last} {last = $1}') || true
vm_log "retries after waits of $w1, $w2 and $w3 ms"
within() { [ "$1" -ge "$2" ] && [ "$1" -le $(($2 + 1000)) ]; }
within "$w1" 1000 && within "$w2" 2000 && within "$w3" 4000 || vm_fail "not on the back-off of 1, 2 and 4 s"

# The icon works: its menu ends the program.
vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program ended" vm_ended app
vm_log "PASS"
