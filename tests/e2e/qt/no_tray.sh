#!/usr/bin/env bash
# A desktop without any notification area: the program must not vanish. Its window is
# on screen after start-up, with a taskbar entry, and Hide minimises it; once a tray
# appears, the icon docks and the window goes into it, leaving the taskbar. When the tray goes away for
# good while the window is hidden in it, the window comes back within reach.
set -euo pipefail
. "$(dirname "$0")/common.sh"

today="2026-12-20"
vm_desktop_begin none
vm_expect "$today"
read -r hide_x hide_y < <(vm_control_point Button2)
vm_app_start "$today 12:00:00"

vm_wait 20 "the window on screen" vm_form_shown
# The walk's last step shows today's picture and asks to hide the window in the same
# tick: without a tray the window stays.
vm_wait 10 "today's moon picture in the panel, the walk's end" vm_panel_shows 01-startup
form=$(vm_form_window)
vm_form_shown || vm_fail "the window went away with no notification area to come back from"
# taskbar_entry: 0 when the form has a taskbar entry, 1 when it has none; fails the test
# when the window is gone.
taskbar_entry() {
  local rc=0
  vm_has_state "$form" _NET_WM_STATE_SKIP_TASKBAR || rc=$?
  case $rc in
    0) return 1 ;;
    1) return 0 ;;
    *) vm_fail "the window $form is gone" ;;
  esac
}
taskbar_entry || vm_fail "no notification area, yet the window has no taskbar entry"

# Hide minimises, so the taskbar leads back.
vm_form_origin
vm_click $((FX + hide_x)) $((FY + hide_y))
vm_wait 5 "the window minimised by Hide" vm_form_minimised
vm_shot 03-hidden >/dev/null

# A notification area appears: the icon docks, and the window that Hide minimised goes
# into it, off the taskbar and out of sight.
vm_start_tray trayer
vm_wait 15 "the icon docked in the new tray" vm_icon_docked
vm_wait 10 "today's phase icon" vm_icon_shows 04-tray-icon
vm_wait 5 "the window hidden in the new tray, no taskbar entry left" vm_form_hidden
vm_open_from_tray
vm_wait 10 "the window open from the tray" vm_form_shown
skip_taskbar() { vm_has_state "$form" _NET_WM_STATE_SKIP_TASKBAR; }
vm_wait 5 "the window off the taskbar" skip_taskbar
vm_shot 05-open >/dev/null

# Hidden in the tray, then the tray goes and stays away.
vm_form_origin
vm_click $((FX + hide_x)) $((FY + hide_y))
vm_wait 5 "the window hidden in the tray" vm_form_hidden
vm_stop tray
vm_wait 10 "the window minimised, within reach again" vm_form_minimised
taskbar_entry || vm_fail "the tray is gone, yet the window has no taskbar entry"
vm_log "pass"
