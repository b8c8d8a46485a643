#!/usr/bin/env bash
# The hourly refresh brings a browsed window back to today: open the window, choose
# a day of June 1987, Hide, and move the clock past the hour. The icon then shows today's phase
# and the window, opened again, today's picture and day lists.
#
# The clock is moved as a whole (wall and monotonic, through a libfaketime timestamp
# file), so that the program's one-hour timer falls due as it would an hour later.
set -euo pipefail
. "$(dirname "$0")/common.sh"

vm_session_begin "${VM_ARTIFACTS:-}"
# A day ahead of the real clock (the monotonic clock is moved by the same amount and must
# not go below zero), in a month other than June, on a day that every month has (the
# lists walk through months on the way), whose phase icon differs from that of the same
# day of June 1987, the day browsed to.
offset_days=2
while :; do
  today=$(date -d "+$offset_days days" +%F)
  read -r year month day <<<"$(date -d "$today" '+%Y %-m %-d')"
  browsed_date=$(printf '1987-06-%02d' "$day")
  if [ "$month" != 6 ] && [ "$day" -le 28 ]; then
    vm_expect "$browsed_date"
    browsed="$EXPECT"
    vm_expect "$today"
    cmp -s "$EXPECT/icon.png" "$browsed/icon.png" || break
  fi
  offset_days=$((offset_days + 1))
done
vm_log "today $today, browsed to $browsed_date"
# Where the presses land: Hide, and the top rows of the year and month lists.
read -r hide_x hide_y < <(vm_control_point Button2)
read -r year_x year_y < <(vm_control_point ListBox1 0)
read -r month_x month_y < <(vm_control_point ListBox2 0)

clock="$VM_WORK/faketime"
shift_to() { echo "+$(($(date -d "$1" +%s) - $(date +%s)))" >"$clock.new" && mv "$clock.new" "$clock"; }
shift_to "$today 12:00:00"

vm_start_xvfb 1024x768x24
vm_start_wm
vm_start_tray trayer
[ -r "$VM_FAKETIME_LIB" ] || vm_fail "libfaketime is missing ($VM_FAKETIME_LIB)"
# Every clock call reads the timestamp file (FAKETIME_NO_CACHE), which slows the walk on
# a loaded machine: its pictures are given 30 s each (it takes 3 s at most when idle).
# Qt's own event dispatcher: under a moved monotonic clock the GLib one left the 100 ms
# walk stalled in 2 runs of 5 (0 of 4 with this one).
vm_spawn app env QT_NO_GLIB=1 LD_PRELOAD="$VM_FAKETIME_LIB" FAKETIME_TIMESTAMP_FILE="$clock" \
  FAKETIME_NO_CACHE=1 FAKETIME_DONT_RESET=1 "$VM_PROGRAM"

vm_wait 20 "the icon docked" vm_icon_docked
vm_wait 10 "today's phase icon" vm_icon_shows 01-start-icon
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden

# Browse: 1987 in the year list by keyboard from its top row (the selected year is its
# fourth row), then June the same way in the month list.
vm_key_steps() {
  if [ "$1" -gt 0 ]; then
    xdotool key --delay 5 --repeat "$1" Down
  elif [ "$1" -lt 0 ]; then
    xdotool key --delay 5 --repeat $((-$1)) Up
  fi
}
vm_open_from_tray
vm_wait 10 "the window open" vm_form_shown
vm_wait 30 "today's moon picture" vm_panel_shows 02-open
vm_form_origin
vm_click $((FX + year_x)) $((FY + year_y))
step=$(printf '%d-%02d-%02d' $((year - 3)) "$month" "$day")
vm_expect "$step"
vm_wait 30 "the picture of $step, the year list's top row" vm_panel_shows 02-top-year
vm_key_steps $((1987 - (year - 3)))
step=$(printf '1987-%02d-%02d' "$month" "$day")
vm_expect "$step"
vm_wait 30 "the picture of $step" vm_panel_shows 02-year
top_month=$((month > 4 ? month - 3 : 1))
vm_click $((FX + month_x)) $((FY + month_y))
step=$(printf '1987-%02d-%02d' "$top_month" "$day")
vm_expect "$step"
vm_wait 30 "the picture of $step, the month list's top row" vm_panel_shows 02-top-month
vm_key_steps $((6 - top_month))
vm_expect "$today"
expect_today="$EXPECT"
EXPECT="$browsed"
vm_wait 30 "the picture of $browsed_date" vm_panel_shows 02-browsed
vm_wait 5 "the day lists of June 1987" vm_daylists_show 02-browsed-lists
EXPECT="$expect_today"

# Hide; the icon keeps today's phase.
vm_click $((FX + hide_x)) $((FY + hide_y))
vm_wait 5 "the window hidden" vm_form_hidden
vm_wait 5 "today's phase icon after Hide" vm_icon_shows 03-hidden-icon

# An hour and a minute later; a move over the icon wakes the event loop at once.
shift_to "$today 13:01:00"
w=$(vm_icon_window)
vm_geometry "$w"
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) mousemove_relative 1 1

vm_open_from_tray
vm_wait 10 "the window open" vm_form_shown
vm_wait 30 "today's moon picture after the refresh" vm_panel_shows 04-refreshed
vm_wait 5 "today's day lists after the refresh" vm_daylists_show 04-refreshed-lists
vm_wait 5 "today's phase icon after the refresh" vm_icon_shows 05-refreshed-icon
vm_log "pass"
