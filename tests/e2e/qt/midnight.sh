#!/usr/bin/env bash
# Left alone in the tray over midnight: started at 23:59:50, the icon shows the next
# day's phase within 15 s after midnight, with no user action and an hour before the
# hourly refresh. The clock is libfaketime's, which moves the timerfd deadline with it.
set -euo pipefail
. "$(dirname "$0")/common.sh"

day=2026-12-22
next=2026-12-23
vm_desktop_begin trayer
vm_expect "$next"
next_icon=$EXPECT/icon.png
vm_expect "$day"
cmp -s "$EXPECT/icon.png" "$next_icon" && vm_fail "the two days share an icon: pick others"

started=$SECONDS
vm_app_start "$day 23:59:50"
vm_wait 20 "the icon docked" vm_icon_docked
vm_wait 8 "the phase icon of $day before midnight" vm_icon_shows 01-before
vm_expect "$next"
# waits: 25 (15 s past midnight, ten seconds after the start, less the time gone since)
vm_wait $((10 + 15 - (SECONDS - started))) "the phase icon of $next after midnight" vm_icon_shows 02-after
vm_form_hidden || vm_fail "the window came up at midnight"
vm_log "pass"
