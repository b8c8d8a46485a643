#!/usr/bin/env bash
# Keyboard focus in the Windows program under Wine, read from the program's own thread
# (probe focus): Open puts it on the first control of the tab order that takes it (the
# calendar); a form left and activated again gives it back to the control that had it;
# so does the form after the "Day error" box is dismissed; after Hide and Open it is on
# the control that had it last (the Hide button, clicked).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"

title="Vellomira V1.5"
# 29 February: a step of the year list to a common year makes the calendar refuse the date.
today=${VM_TODAY:-2024-02-29}
VM_TIME_SHIFT=$(($(date -d "$today 12:00" +%s) - $(date +%s)))
vm_wine_begin "${VM_ARTIFACTS:-}"

mkdir -p "$VM_WORK/app"
cp "$VM_PROGRAM" "$VM_WORK/app/Vellomira.exe"
vm_wine_spawn app "$VM_WORK/app" Vellomira.exe

focus_is() { [ "$(vm_wine_probe focus "$title")" = "$1" ]; }
expect_focus() {  # WHAT "CLASS X Y TOP-LEVEL-CLASS"
  vm_until 10 focus_is "$2" || vm_fail "focus not on $1 (\"$2\") but on \"$(vm_wine_probe focus "$title")\""
  vm_log "ok: focus on $1"
}
box_has_focus() {
  local f
  f=$(vm_wine_probe focus "$title") || return 1
  [[ $f == *' #32770' ]]
}
window_active() { vm_client "$title" && [ "$CACTIVE" = active ]; }
window_inactive() { vm_client "$title" && [ "$CACTIVE" = inactive ]; }
menu_closed() { ! vm_menu_window "$VM_PROCESS_CLASS"; }
# Keys go where X has its input focus, which openbox does not always move to a window that
# Wine raised: the form's X window is activated through the window manager (as a click on
# it would) when it lacks the input focus.
x_focus_on_form() { vm_align_window "$title" && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$XWIN" ]; }
press() {
  if ! x_focus_on_form; then
    xdotool windowactivate "$XWIN" 2>/dev/null || true
  fi
  vm_wait 10 "the X input focus on the window" x_focus_on_form
  xdotool key "$1"
}
calendar="VellomiraCalendar 328 98 VellomiraForm"
year_list="ListBox 328 24 VellomiraForm"
hide_button="Button 464 4 VellomiraForm"

vm_wait 30 "the icon docked" vm_tray_icon
vm_wait 15 "the window hidden after the start-up animation" vm_window_hidden "$title"

vm_open_menu
vm_choose_in_menu first
vm_wait 10 "the window open" vm_window_open "$title"
expect_focus "the calendar after Open" "$calendar"

press Tab
expect_focus "the year list after Tab" "$year_list"

# Left for the notification area's menu, then activated again through the window manager.
vm_open_menu
vm_wait 5 "the window left for the menu" window_inactive
xdotool key Escape
vm_wait 5 "the menu closed" menu_closed
vm_wait 5 "the window where Wine has it" vm_align_window "$title"
xdotool windowactivate "$XWIN"
vm_wait 10 "the window active again" window_active
expect_focus "the year list after reactivation" "$year_list"

# Down steps the year list to 2025, which has no 29 February: the "Day error" box.
press Down
vm_wait 10 "the \"Day error\" box with the keyboard" box_has_focus
xdotool key Return
expect_focus "the year list after the box" "$year_list"

vm_client "$title"
vm_click $((CX + 464 + 24)) $((CY + 4 + 12))
vm_wait 5 "the window hidden by Hide" vm_window_hidden "$title"
vm_open_menu
vm_choose_in_menu first
vm_wait 10 "the window open again" vm_window_open "$title"
expect_focus "the Hide button, which had it last" "$hide_button"

vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program ended" vm_ended app
vm_log "PASS"
