#!/usr/bin/env bash
# Left alone in the tray over midnight under Wine: started at 23:59:50, the icon shows
# the next day's phase within 15 s after midnight, with no user action and an hour
# before the hourly refresh. The waitable timer is the wineserver's, so the server runs
# on the same shifted wall clock as the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"

day=2026-12-22
next=2026-12-23
# Any shift turns the preload on; the one that counts is set just before the start.
VM_TIME_SHIFT=0
vm_wine_begin "${VM_ARTIFACTS:-}"
read -r _ day_n <<<"$(vm_artwork_of "$day")"
read -r _ next_n <<<"$(vm_artwork_of "$next")"
[ "$day_n" != "$next_n" ] || vm_fail "the two days share an icon: pick others"

# The server measures absolute due times on its own wall clock: it runs shifted as well,
# with the program's shift, so that both read 23:59:50 now.
export VM_TIME_SHIFT=$(($(date -d "$day 23:59:50" +%s) - $(date +%s)))
vm_stop wineserver
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
vm_spawn wineserver env LD_PRELOAD="$VM_PRELOAD" wineserver -f -p
vm_wine_app_start
started=$SECONDS
vm_wait 30 "the icon docked" vm_tray_icon
vm_wait 6 "the phase icon of $day before midnight (TrayIcon$day_n)" \
  vm_tray_icon_shows "$VM_ARTWORK/icons/TrayIcon$day_n.ico"
# waits: 25 (15 s past midnight, ten seconds after the start, less the time gone since)
vm_wait $((10 + 15 - (SECONDS - started))) "the phase icon of $next after midnight (TrayIcon$next_n)" \
  vm_tray_icon_shows "$VM_ARTWORK/icons/TrayIcon$next_n.ico"
vm_window_hidden "$VM_TITLE" || vm_fail "the window came up at midnight"
vm_log "PASS"
