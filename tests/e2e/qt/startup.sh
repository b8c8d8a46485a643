#!/usr/bin/env bash
# Start-up against a given tray host (tint2 by default, which needs the window manager
# first and has a taskbar): only today's icon is on screen, docked in a full slot, and
# the window that Open shows has no taskbar entry. With VM_PROGRAM pointing at an
# installed binary this is the check of an installed package.
# waits: 180 (the desktop's start, the script's own waits each at its limit, 5 s a process
# at cleanup).
set -euo pipefail
. "$(dirname "$0")/common.sh"

tray=${1:-tint2}
today=${VM_TODAY:-2027-03-18}
vm_desktop_begin "$tray"
vm_expect "$today"
vm_watch_wm_states
vm_app_start "$today 08:30:00"

vm_wait 20 "the icon docked" vm_icon_docked
vm_geometry "$(vm_icon_window)"
[ "$WIDTH" -ge 16 ] && [ "$HEIGHT" -ge 16 ] || vm_fail "the tray gave the icon a ${WIDTH}x${HEIGHT} slot"
vm_wait 10 "today's phase icon in the tray" vm_icon_shows 01-startup-icon
vm_wait 10 "the window minimised at start-up" vm_form_was_minimised
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
for w in $(vm_program_windows); do
  vm_fail "a window of the program is on screen after start-up"
done

vm_open_from_tray
vm_wait 10 "the window open" vm_form_shown
vm_wait 10 "today's moon picture in the panel" vm_panel_shows 02-open
vm_has_state "$(vm_form_window)" _NET_WM_STATE_SKIP_TASKBAR || vm_fail "the open window has a taskbar entry"
vm_log "pass"
