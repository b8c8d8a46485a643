#!/usr/bin/env bash
# Keyboard focus in the Windows program under Wine, read from the program's own thread
# (probe focus): Open puts it on the first control of the tab order that takes it (the
# calendar); a form left and activated again gives it back to the control that had it;
# so does the form after the "Day error" box is dismissed; after Hide and Open it is on
# the control that had it last (the Hide button, clicked).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"

# 29 February: a step of the year list to a common year makes the calendar refuse the date.
today=${VM_TODAY:-2024-02-29}
vm_wine_desktop_begin "$today"

vm_wine_app_start

expect_focus() {  # WHAT "CLASS X Y TOP-LEVEL-CLASS"
  vm_until 10 vm_focus_is "$VM_TITLE" "$2" || vm_fail "focus not on $1 (\"$2\") but on \"$(vm_wine_probe focus "$VM_TITLE")\""
  vm_log "ok: focus on $1"
}
box_has_focus() {
  local f
  f=$(vm_wine_probe focus "$VM_TITLE") || return 1
  [[ $f == *' #32770' ]]
}
calendar="VellomiraCalendar 328 98 VellomiraForm"
year_list="ListBox 328 24 VellomiraForm"
hide_button="Button 464 4 VellomiraForm"

vm_wait 30 "the icon docked" vm_tray_icon
vm_wait 15 "the window hidden after the start-up animation" vm_window_hidden "$VM_TITLE"

vm_open_menu
vm_choose_in_menu first
vm_wait 10 "the window open" vm_window_open "$VM_TITLE"
read -r hide_x hide_y < <(vm_wine_control_point "$VM_TITLE" Hide)
expect_focus "the calendar after Open" "$calendar"

vm_press "$VM_TITLE" Tab
expect_focus "the year list after Tab" "$year_list"

# Left for the notification area's menu, then activated again through the window manager.
vm_open_menu
vm_wait 5 "the window left for the menu" vm_window_inactive "$VM_TITLE"
xdotool key Escape
vm_wait 5 "the menu closed" vm_menu_closed
vm_wait 5 "the window where Wine has it" vm_align_window "$VM_TITLE"
xdotool windowactivate "$XWIN"
vm_wait 10 "the window active again" vm_window_active "$VM_TITLE"
expect_focus "the year list after reactivation" "$year_list"

# Down steps the year list to 2025, which has no 29 February: the "Day error" box.
vm_press "$VM_TITLE" Down
vm_wait 10 "the \"Day error\" box with the keyboard" box_has_focus
xdotool key Return
expect_focus "the year list after the box" "$year_list"

vm_client "$VM_TITLE"
vm_click $((CX + hide_x)) $((CY + hide_y))
vm_wait 5 "the window hidden by Hide" vm_window_hidden "$VM_TITLE"
vm_open_menu
vm_choose_in_menu first
vm_wait 10 "the window open again" vm_window_open "$VM_TITLE"
expect_focus "the Hide button, which had it last" "$hide_button"

vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program ended" vm_ended app
vm_log "PASS"
