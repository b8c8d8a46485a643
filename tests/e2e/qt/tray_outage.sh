#!/usr/bin/env bash
# A tray that stays away, then comes back: the window hidden in it comes within reach
# (minimised, with a taskbar entry) and is hidden again when the tray is back (a window
# opened from the taskbar entry meanwhile stays open, off the taskbar); Open shows the
# window restored, not left minimised, and off the taskbar again, which the window
# manager must be asked for while it keeps the window minimised. The window asks for a
# title and a border and no caption buttons, by the functions and the decorations both
# (openbox draws its buttons whatever the hints say, and its close button hides the window
# into the tray; xfwm4 follows the hints: xfce_panel.sh).
set -euo pipefail
. "$(dirname "$0")/common.sh"

today="2026-12-20"
vm_desktop_begin trayer
vm_expect "$today"
vm_app_start "$today 12:00:00"
vm_wait 20 "the icon docked" vm_icon_docked
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden

form=$(vm_form_window)
# flags, functions, decorations: functions and decorations given; move and resize only;
# border and title only.
hints=$(xprop -id "$form" _MOTIF_WM_HINTS | sed 's/.*= //')
[ "$hints" = "0x3, 0x6, 0xa, 0x0, 0x0" ] || vm_fail "the Motif hints are $hints"

skip_taskbar() { vm_has_state "$form" _NET_WM_STATE_SKIP_TASKBAR; }
vm_stop tray
vm_wait 15 "the window minimised, within reach" vm_form_minimised
skip_taskbar && vm_fail "the tray is gone, yet the window has no taskbar entry"
vm_shot 01-within-reach >/dev/null

vm_start_tray trayer
vm_wait 15 "the icon docked in the returning tray" vm_icon_docked
# Left hidden, it is hidden again: no minimised window, no taskbar entry left.
vm_wait 5 "the window out of sight again, with the icon back" vm_form_hidden
vm_open_from_tray
vm_wait 10 "the window open from the tray" vm_form_shown
vm_wait 5 "the window restored (WM_STATE Normal)" eval '[ "$(vm_wm_state "$form")" = Normal ]'
vm_wait 10 "today's moon picture in the panel" vm_panel_shows 02-open
vm_wait 5 "the window off the taskbar" skip_taskbar
[ "$(xprop -id "$form" _MOTIF_WM_HINTS | sed 's/.*= //')" = "$hints" ] ||
  vm_fail "the Motif hints changed on the way: $(xprop -id "$form" _MOTIF_WM_HINTS)"

# openbox draws a close button anyway: it hides the window into the tray, and the
# program goes on.
frame=$(xprop -id "$form" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
read -r _ right top _ <<<"$frame"
vm_geometry "$form"
vm_click $((X + WIDTH + right - 8)) $((Y - top / 2))
vm_wait 5 "the window hidden by the frame's close button" vm_form_hidden
vm_ended app && vm_fail "the close button ended the program"
vm_icon_docked || vm_fail "the icon went with the window"

# Another outage, and the window opened from its taskbar entry (a taskbar activates
# it): it is open as Open makes it, so a date chosen walks there and the window stays;
# the tray's return leaves it open, off the taskbar.
vm_stop tray
vm_wait 15 "the window minimised, within reach" vm_form_minimised
skip_taskbar && vm_fail "the tray is gone, yet the window has no taskbar entry"
xdotool windowactivate "$form"
vm_wait 5 "the window restored from its taskbar entry" eval '[ "$(vm_wm_state "$form")" = Normal ]'
vm_wait 10 "today's moon picture" vm_panel_shows 03-from-taskbar
vm_form_origin
read -r _ _ cell_x cell_y < <("$VM_EXPECT" cell 2026 12 7)
vm_click $((FX + cell_x)) $((FY + cell_y))
vm_expect "2026-12-07"
vm_wait 10 "the walk to 7 December" vm_panel_shows 04-walked
if vm_until 3 vm_form_minimised; then
  vm_fail "the window opened from the taskbar minimised itself after the walk"
fi
vm_start_tray trayer
vm_wait 15 "the icon docked in the returning tray" vm_icon_docked
vm_wait 5 "the open window off the taskbar" skip_taskbar
vm_form_shown || vm_fail "the open window went with the tray's return"
[ "$(vm_wm_state "$form")" = Normal ] || vm_fail "the open window is $(vm_wm_state "$form")"
vm_shot 05-open-tray-back >/dev/null
vm_log "pass"
