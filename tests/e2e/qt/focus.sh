#!/usr/bin/env bash
# Keyboard focus in the Linux program, seen through what the keys do. On 29 February a
# step of the year list to a common year brings the "Day error" box, so Down there shows
# where the focus is. After Open, Tab and Down bring the box: Open put the focus on the
# calendar, the first control of the tab order that takes it, and Tab moved it to the
# year list. Once the box is dismissed, Down brings it again: the focus went back to the
# year list; so it does once the window has been minimised and activated again.
set -euo pipefail
. "$(dirname "$0")/common.sh"

today="2024-02-29"
vm_desktop_begin trayer
vm_app_start "$today 12:00:00"

# The form and the box share the title; the box is the other one on screen.
titled_windows() { vm_find vellomira "$VM_TITLE" --onlyvisible | wc -l; }
box_open() { [ "$(titled_windows)" -ge 2 ]; }
box_closed() { [ "$(titled_windows)" -eq 1 ]; }
x_focus_on_form() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(vm_form_window)" ]; }
press() {
  vm_wait 10 "the input focus on the window" x_focus_on_form
  xdotool key "$1"
}
day_error_after() {  # KEY WHAT
  press "$1"
  vm_wait 10 "the \"Day error\" box after $2" box_open
  vm_shot "day-error" >/dev/null
  xdotool key Return
  vm_wait 10 "the box dismissed" box_closed
}

vm_wait 20 "the icon docked" vm_icon_docked
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
vm_open_from_tray
vm_wait 10 "the window open" vm_form_shown

press Tab
day_error_after Down "Tab and Down: the focus was on the calendar, then on the year list"
day_error_after Down "Down once more: the focus is back on the year list"

# Left (minimised) and activated again through the window manager.
form=$(vm_form_window) || true
[ -n "$form" ] || vm_fail "no window to minimise"
xdotool windowminimize "$form" || vm_fail "xdotool could not minimise the window"
vm_wait 10 "the window minimised" vm_form_minimised
xdotool windowactivate "$form" 2>/dev/null || true
vm_wait 10 "the window shown again" vm_form_shown
day_error_after Down "the window activated again: the focus is on the year list"

vm_geometry "$(vm_icon_window)"
vm_click $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
vm_wait 5 "the tray menu" vm_menu_open
vm_menu_item 2
vm_wait 10 "the program ended" vm_ended app
vm_log "pass"
