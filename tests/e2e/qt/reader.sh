#!/usr/bin/env bash
# The window as a screen reader reads it, on the accessibility bus (AT-SPI) of a private
# session, for two dates: the named lists and their selection, the calendar's selected
# cell, the photograph's phase in words, the four phase days with their captions; then by
# the keyboard alone: Tab to the calendar, Right, the next day selected and announced to
# a registered listener, the photograph's words changed once, at the walk's end; Return
# on the focused Hide button (the first date) and Escape (the second) hide the window.
set -euo pipefail
. "$(dirname "$0")/common.sh"

READER=(/usr/bin/python3 "$(dirname "$0")/reader.py")
LAUNCHER=/usr/libexec/at-spi-bus-launcher
[ -x "$LAUNCHER" ] || vm_fail "at-spi-bus-launcher is missing (package at-spi2-core)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || vm_fail "pyatspi is missing (package python3-pyatspi)"

vm_desktop_begin trayer
vm_start_session_bus
vm_spawn atspi "$LAUNCHER" --launch-immediately
a11y_bus_up() {
  gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress >/dev/null 2>&1
}
vm_wait 15 "the accessibility bus" a11y_bus_up
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

value_of() { sed -n "s/^$1 //p" "$EXPECT/values"; }
words_of() { QT_QPA_PLATFORM=offscreen "$VM_EXPECT" words "$1"; }
focused_is() { [ "$("${READER[@]}" focused)" = "$1" ]; }
photo_is() { [ "$("${READER[@]}" photo)" = "$1" ]; }
tree_tells() {  # DATE-NAME WORDS YEAR MONTH: the tree holds everything for that day
  "${READER[@]}" check "$2" "$3" "$4" "$MONTH_NAME" "$1" \
    "$(value_of new)" "$(value_of first)" "$(value_of full)" "$(value_of last)" >"$VM_WORK/check.txt" 2>&1
}
x_focus_on_form() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(vm_form_window)" ]; }

# tab_to ROLE|NAME SHOT: Tab until the reader finds the focus there, each stop in
# $VM_WORK/SHOT-stops.txt with a screenshot.
focus_left() { [ "$("${READER[@]}" focused)" != "$1" ]; }
tab_to() {
  local n at
  for n in 1 2 3 4 5 6 7 8; do
    at=$("${READER[@]}" focused)
    [ "$at" = "$1" ] && return 0
    xdotool key Tab
    vm_wait 5 "the focus moved on from $at by Tab" focus_left "$at"
    "${READER[@]}" focused >>"$VM_WORK/$2-stops.txt"
    vm_shot "$2-tab-$n" >/dev/null
  done
  vm_fail "Tab never reached $1 (at: $("${READER[@]}" focused))"
}

# read_day DATE TIME DAYNAME NEXTNAME LEAVE: one run of the program on DATE.
read_day() {
  local date=$1 name=$3 next=$4 leave=$5
  local year=${date%%-*} month words next_words events
  month=$((10#$(echo "$date" | cut -d- -f2)))
  MONTH_NAME=$(date -d "$date" +%B)
  vm_expect "$date"
  words=$(words_of "$date")
  next_words=$(words_of "$(date -d "$date + 1 day" +%F)")
  # The walk to the next day must change the words, or no event could be heard.
  [ "$words" != "$next_words" ] || vm_fail "the words of $date and the next day are the same"

  vm_app_start "$date $2"
  vm_wait 20 "the icon docked" vm_icon_docked
  vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
  vm_open_from_tray
  vm_wait 10 "the window open" vm_form_shown
  vm_wait 10 "the input focus on the window" x_focus_on_form

  "${READER[@]}" dump >"$VM_WORK/tree-$date.txt" || true
  "${READER[@]}" dump all >"$VM_WORK/tree-$date-all.txt" || true
  vm_wait 15 "the reader told everything of $date" tree_tells "$name" "$words" "$year" "$month" ||
    { cat "$VM_WORK/check.txt" >&2; vm_fail "the tree of $date"; }

  # The keyboard alone: once round the window from the calendar, in the layout's tab
  # order, then the next day, heard by a listener.
  vm_wait 5 "the calendar focused after Open" focused_is "table|Day"
  xdotool key Tab
  vm_wait 5 "the focus moved on from the calendar by Tab" focus_left "table|Day"
  "${READER[@]}" focused >"$VM_WORK/$date-stops.txt"
  tab_to "table|Day" "$date"
  printf '%s\n' "list|Year" "list|Month" "push button|Hide" "push button|Exit" "table|Day" |
    cmp -s - "$VM_WORK/$date-stops.txt" ||
    vm_fail "the tab order: $(tr '\n' ' ' <"$VM_WORK/$date-stops.txt")"
  : >"$VM_WORK/events-$date.txt"
  vm_spawn listener "${READER[@]}" listen "$VM_WORK/events-$date.txt"
  vm_wait 10 "the listener registered" grep -q '^listening' "$VM_WORK/events-$date.txt"
  vm_shot "$date-calendar-focused" >/dev/null
  xdotool key Right
  heard() { grep -qF "object:state-changed:focused|1|table cell|$next" "$VM_WORK/events-$date.txt"; }
  vm_wait 10 "the next day announced focused" heard
  grep -qF "object:state-changed:selected|1|table cell|$next" "$VM_WORK/events-$date.txt" ||
    vm_fail "no selection event for $next"
  vm_wait 10 "the photograph named for the next day" photo_is "$next_words"
  events=$(grep -c '^object:property-change:accessible-name|.*|image|' "$VM_WORK/events-$date.txt" || true)
  [ "$events" -eq 1 ] || vm_fail "the photograph's name changed $events times in one walk"
  vm_wait 10 "the reader told everything of the next day" tree_tells "$next" "$next_words" "$year" "$month" ||
    { cat "$VM_WORK/check.txt" >&2; vm_fail "the tree after Right"; }
  vm_stop listener

  case "$leave" in
    return)
      tab_to "push button|Hide" "$date-hide"
      xdotool key Return
      ;;
    escape) xdotool key Escape ;;
  esac
  vm_wait 10 "the window hidden by $leave" vm_form_hidden

  # Known fault, not yet mended: a menu opened at once after the window was hidden by a
  # key can close itself again before it is drawn (openbox with trayer, about one run in
  # eight). A user presses again; so does this script, once, and says so in its log.
  vm_geometry "$(vm_icon_window)"
  vm_click $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  if ! vm_until 5 vm_menu_open; then
    vm_log "the menu did not stay open at the first press after leaving by $leave; pressing again"
    vm_click $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    vm_wait 5 "the tray menu at the second press" vm_menu_open
  fi
  vm_menu_item 2
  vm_wait 10 "the program ended" vm_ended app
}

read_day 2026-12-23 "09:00:00" "Wednesday 23 December 2026" "Thursday 24 December 2026" return
read_day 2031-07-04 "12:00:00" "Friday 4 July 2031" "Saturday 5 July 2031" escape
vm_log "pass"
