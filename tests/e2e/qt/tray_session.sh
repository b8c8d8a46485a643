#!/usr/bin/env bash
# One session as a person has it, with a real notification area (trayer by default):
# start-up leaves only today's icon; the icon's menu opens the window on today's picture;
# the year list, the month list and the month grid walk the picture to the chosen date
# and fill the day lists; Hide hides; the icon survives a restart of the tray; Exit ends.
set -euo pipefail
. "$(dirname "$0")/common.sh"

tray=${1:-trayer}
today="2026-12-20"
vm_desktop_begin "$tray"
vm_expect "$today"
# Where the presses land: Hide, and the top rows of the year and month lists.
read -r hide_x hide_y < <(vm_control_point Button2)
read -r year_x year_y < <(vm_control_point ListBox1 0)
read -r month_x month_y < <(vm_control_point ListBox2 0)
vm_watch_wm_states
vm_app_start "$today 12:00:00"

# Start-up: the icon of today's picture index, and no window once the walk has ended.
vm_wait 20 "the icon docked" vm_icon_docked
vm_wait 10 "today's phase icon in the tray" vm_icon_shows 01-startup-icon
vm_wait 10 "the window minimised at start-up" vm_form_was_minimised
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
for w in $(vm_program_windows); do
  info=$(xwininfo -id "$w" 2>&1) || true
  vm_fail "a window of the program is on screen after start-up: $(sed -n 2p <<<"$info")"
done
vm_shot 02-startup >/dev/null

# A left press opens the menu; Open shows the window with today's picture.
vm_open_from_tray
vm_wait 10 "the window open" vm_form_shown
vm_wait 10 "today's moon picture in the panel" vm_panel_shows 03-open
vm_wait 5 "today's day lists" vm_daylists_show 03-open-lists
form=$(vm_form_window)
vm_has_state "$form" _NET_WM_STATE_SKIP_TASKBAR || vm_fail "the open window has a taskbar entry"
vm_has_state "$form" _NET_WM_STATE_SKIP_PAGER || vm_fail "the open window is on the pager"

# The year list shows 2023 to 2026 with 2026 selected; the top row is 2023. Then the
# month list's top row, September; then the 14th in the month grid.
vm_form_origin
vm_click $((FX + year_x)) $((FY + year_y))
vm_expect "2023-12-20"
vm_wait 10 "the picture of 20 December 2023" vm_panel_shows 04-year
vm_click $((FX + month_x)) $((FY + month_y))
vm_expect "2023-09-20"
vm_wait 10 "the picture of 20 September 2023" vm_panel_shows 05-month
read -r _ _ cell_x cell_y < <("$VM_EXPECT" cell 2023 9 14)
vm_click $((FX + cell_x)) $((FY + cell_y))
vm_expect "2023-09-14"
vm_wait 10 "the picture of 14 September 2023" vm_panel_shows 06-day
vm_wait 5 "the day lists of September 2023" vm_daylists_show 06-day-lists

# Hide: the window goes, the icon stays.
vm_click $((FX + hide_x)) $((FY + hide_y))
vm_wait 5 "the window hidden" vm_form_hidden
vm_icon_docked || vm_fail "the icon went with the window"
vm_shot 07-hidden >/dev/null

# The notification area restarts: the icon comes back into the new one.
vm_expect "$today"
vm_stop tray
vm_wait 10 "the icon out of the stopped tray" vm_icon_gone
vm_start_tray "$tray"
vm_wait 15 "the icon back in the new tray" vm_icon_docked
vm_wait 10 "the icon of the last tray update" vm_icon_shows 08-tray-restarted
for w in $(vm_program_windows); do
  vm_fail "a window of the program came up with the new tray"
done

# Exit from the menu: the icon goes and the program ends.
w=$(vm_icon_window)
vm_geometry "$w"
vm_click $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
vm_wait 5 "the tray menu" vm_menu_open
vm_shot 09-menu >/dev/null
vm_menu_item 2
app_pid=$(vm_pid app)
vm_wait 10 "the program ended" vm_ended app
vm_log "process $app_pid: $(cat /proc/$app_pid/stat 2>/dev/null | cut -d" " -f3 || echo gone)"
vm_icon_gone || vm_fail "the icon outlived the program"
rc=$(vm_exit_status app)
[ "$rc" = 0 ] || vm_fail "Exit ended the program with status $rc"
vm_log "pass"
