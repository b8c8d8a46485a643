#!/usr/bin/env bash
# The hourly refresh brings a browsed window back to today: open the window, choose 1987
# in the year list and June in the month list, Hide, and move the clock past the hour.
# The window, opened again, shows today's picture, and the icon today's phase.
#
# Wine's window timers expire in the wineserver, on its monotonic clock: the server runs
# with the clock-shift library reading its monotonic shift from a file, which is moved on
# by an hour and a minute at the step "an hour later".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"

today=${VM_TODAY:-2025-02-03}
vm_wine_desktop_begin "$today"

# The server again, with its monotonic clocks under the test's control.
hours="$VM_WORK/hour-shift"
set_hour_shift() { printf '%-19s\n' "$1" | dd of="$hours" conv=notrunc status=none; }
printf '%-19s\n' 0 >"$hours"
vm_stop wineserver
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
vm_spawn hourserver env VM_MONOTONIC_SHIFT_FILE="$hours" LD_PRELOAD="$VM_PRELOAD" wineserver -f -p
vm_spawn wineboot2 wine wineboot
vm_wait 60 "Wine's services again" vm_ended wineboot2

read -r year month day <<<"$(date -d "$today" '+%Y %-m %-d')"
read -r _ today_n <<<"$(vm_artwork_of "$today")"
read -r _ browsed_n <<<"$(vm_wine_probe artwork 1987 6 "$day")"
[ "$browsed_n" != "$today_n" ] || vm_fail "pick a today whose picture differs from that of 1987-06-$day"
[ "$month" != 6 ] && [ "$day" -le 28 ] || vm_fail "pick a today outside June, on a day every month has"

vm_wine_app_start
vm_wait 30 "the icon docked" vm_tray_icon
vm_wait 15 "today's phase icon (TrayIcon$today_n)" vm_tray_icon_shows "$VM_ARTWORK/icons/TrayIcon$today_n.ico"
vm_wait 15 "the window hidden after the start-up animation" vm_window_hidden "$VM_TITLE"

vm_open_menu
vm_choose_in_menu first
vm_wait 10 "the window open" vm_window_open "$VM_TITLE"
vm_wait 5 "the window where Wine has it" vm_align_window "$VM_TITLE"
vm_client "$VM_TITLE"
# Where the presses land, as the probe reads the window: Hide, each list's top row.
read -r hide_x hide_y < <(vm_wine_control_point "$VM_TITLE" Hide)
read -r year_x year_y < <(vm_wine_probe row "$VM_TITLE" 0 0) || vm_fail "no top row of the year list"
read -r month_x month_y < <(vm_wine_probe row "$VM_TITLE" 1 0) || vm_fail "no top row of the month list"
vm_wait 10 "today's moon picture (Image$today_n)" vm_panel_shows_image "$today_n"

# Browse by keyboard from a click on each list's top row.
list_index() { vm_wine_probe list "$VM_TITLE" "$1" | cut -d' ' -f1; }
list_at() { [ "$(list_index "$1")" = "$2" ]; }
steps_to() {  # LIST X Y INDEX: X Y the list's top row
  local before
  before=$(list_index "$1")
  vm_click $((CX + $2)) $((CY + $3))
  vm_wait 5 "a new selection in list $1" eval '[ "$(list_index '"$1"')" != "'"$before"'" ]'
  local at
  at=$(list_index "$1")
  if [ "$4" -lt "$at" ]; then
    xdotool key --delay 20 --repeat $((at - $4)) Up
  elif [ "$4" -gt "$at" ]; then
    xdotool key --delay 20 --repeat $(($4 - at)) Down
  fi
  vm_wait 10 "item $4 selected in list $1" list_at "$1" "$4"
}
steps_to 0 "$year_x" "$year_y" $((1987 - 1600))
steps_to 1 "$month_x" "$month_y" 5
vm_wait 10 "the picture of 1987-06-$day (Image$browsed_n)" vm_panel_shows_image "$browsed_n"

vm_click $((CX + hide_x)) $((CY + hide_y))
vm_wait 5 "the window hidden by Hide" vm_window_hidden "$VM_TITLE"
vm_tray_icon_shows "$VM_ARTWORK/icons/TrayIcon$today_n.ico" || vm_fail "Hide changed the icon"

# An hour and a minute later; a move over the icon wakes the server's loop at once.
set_hour_shift 3660
vm_wait 10 "the icon" vm_tray_icon
xdotool mousemove --sync $((ICON_X + ICON_W / 2)) $((ICON_Y + ICON_H / 2)) mousemove_relative 1 1

vm_open_menu
vm_choose_in_menu first
vm_wait 10 "the window open" vm_window_open "$VM_TITLE"
vm_wait 5 "the window where Wine has it" vm_align_window "$VM_TITLE"
vm_client "$VM_TITLE"
vm_wait 10 "today's moon picture after the refresh (Image$today_n)" vm_panel_shows_image "$today_n"
[ "$(list_index 0)" = $((year - 1600)) ] && [ "$(list_index 1)" = $((month - 1)) ] ||
  vm_fail "the lists are not on today's year and month"
vm_wait 10 "today's phase icon after the refresh" vm_tray_icon_shows "$VM_ARTWORK/icons/TrayIcon$today_n.ico"

vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program ended" vm_ended app
vm_log "PASS"
