#!/usr/bin/env bash
# The Windows program in tray mode, as a person uses it, under Wine: it starts hidden with
# today's phase icon docked; a left press on the icon opens the menu "Open", separator,
# "Exit"; Open shows the window with its layout and today's moon picture; a chosen year,
# month and day walk the picture to that date's; Hide hides the window; the menu's Exit
# ends the program and takes the icon away.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"

# A waning day far from new moon: the start-up animation takes a while (22 steps).
today=${VM_TODAY:-2024-06-27}
vm_wine_desktop_begin "$today"

read -r year _ day <<<"$(date -d "$today" '+%Y %-m %-d')"
read -r today_index today_n <<<"$(vm_artwork_of "$today")"
vm_log "today is $today: picture index $today_index, artwork $today_n"

# A folder of its own, as a user who downloaded the program would start it.
vm_wine_app_start

# ---- Start-up: the icon docks with today's phase; the window hides after the animation.
vm_wait 30 "the icon docked" vm_tray_icon
vm_wait 5 "the window shown minimised during the start-up animation" vm_window_minimised "$VM_TITLE"
[ "$CACTIVE" = inactive ] || vm_fail "the window was activated at start"
vm_wait 15 "today's phase icon (TrayIcon$today_n)" vm_tray_icon_shows "$VM_ARTWORK/icons/TrayIcon$today_n.ico"
vm_wait 15 "the window hidden after the start-up animation" vm_window_hidden "$VM_TITLE"
vm_window_gone "$VM_TITLE" || vm_fail "the window is hidden for Wine but still shown by X"

# ---- The menu: two items around a separator; Open opens the window.
vm_open_menu
shot=$(vm_shot menu)
# Two text rows and a separator row, whatever the menu font's height.
[ "$MENU_H" -ge 35 ] && [ "$MENU_H" -le 70 ] || vm_fail "the menu is $MENU_H pixels high, not two items and a separator"
# The separator: a line across the middle, between rows of the menu's own colour.
strip_x=$((MENU_X + 6)) strip_w=$((MENU_W - 12))
background=$("${VM_XTOOL[@]}" region-uniform "$shot" "$strip_x" $((MENU_Y + 3)) "$strip_w" 1) ||
  vm_fail "no plain row at the top of the menu"
separator=""
for ((y = MENU_Y + MENU_H / 2 - 4; y <= MENU_Y + MENU_H / 2 + 4; y++)); do
  colour=$("${VM_XTOOL[@]}" region-uniform "$shot" "$strip_x" "$y" "$strip_w" 1) || continue
  [ "$colour" != "$background" ] && separator=$y && break
done
[ -n "$separator" ] || vm_fail "no separator line in the middle of the menu"
vm_log "ok: two items around a separator"
vm_choose_in_menu first
vm_wait 10 "the window open" vm_window_open "$VM_TITLE"

# ---- The window: styles, size, place, controls.
read -r wx wy ww _ style _ _ owner_ex <<<"$(vm_wine_probe window "$VM_TITLE")"
vm_client "$VM_TITLE"
[ "$CW" = 570 ] && [ "$CH" = 364 ] || vm_fail "client area ${CW}x$CH, not 570x364"
read -r hide_x hide_y < <(vm_wine_control_point "$VM_TITLE" Hide)
(( (0x$style & 0x00C00000) == 0x00C00000 )) || vm_fail "no caption (style $style)"
(( (0x$style & 0x00080000) == 0 )) || vm_fail "a system menu (style $style)"
(( (0x$style & 0x00070000) == 0 )) || vm_fail "a sizing border or caption buttons (style $style)"
(( (0x$owner_ex & 0x80) != 0 )) || vm_fail "the owner window is no tool window (ex style $owner_ex)"
screen_w=$(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1]}')
centre=$((wx + ww / 2))
[ $((centre - screen_w / 2)) -le 1 ] && [ $((screen_w / 2 - centre)) -le 1 ] ||
  vm_fail "the window is not centred: it spans $wx..$((wx + ww)) on a screen $screen_w wide"
vm_wait 5 "the window where Wine has it" vm_align_window "$VM_TITLE"
vm_has_state "$XWIN" _NET_WM_STATE_SKIP_TASKBAR ||
  vm_fail "the window would have a taskbar button"
# The owner window is shown too (at zero size, for X one pixel): it must not have one either.
# Wine asks the window manager for the state of a window it has just mapped a moment
# after the manager lists it, so the answer is waited for; a button that stays fails.
vm_until 5 vm_no_taskbar_entry "$VM_PROCESS_CLASS" ||
  vm_fail "windows with a taskbar button: $(vm_no_taskbar_entry "$VM_PROCESS_CLASS" | tr '\n' ' ')"

vm_wine_probe controls "$VM_TITLE" >"$VM_WORK/controls.txt"
while read -r pattern; do
  grep -qiE "^([^!]*!)?$pattern" "$VM_WORK/controls.txt" || vm_fail "no control '$pattern' in: $(cat "$VM_WORK/controls.txt")"
done <<'CONTROLS'
VellomiraPanel 8 8 313 310 visible
VellomiraCalendar 328 98 233 113 visible
ListBox 328 24 57 57 visible
ListBox 400 24 41 57 visible
Button 464 4 49 25 visible Hide$
Button 517 4 49 25 visible Exit$
Button 152 288 201 25 hidden
CONTROLS
vm_log "ok: the controls in their places"

vm_client "$VM_TITLE"
vm_wait 5 "today's moon picture (Image$today_n) in the panel" vm_panel_shows_image "$today_n"
shot=$(vm_shot open)
for symbol in "newimg 328 215" "firstimg 328 247" "fullimg 328 279" "lastimg 328 311"; do
  read -r name sx sy <<<"$symbol"
  vm_region_equal "$shot" $((CX + sx)) $((CY + sy)) "$VM_ARTWORK/$name.bmp" || vm_fail "the symbol $name"
done
vm_log "ok: the four phase symbols"

# ---- Choosing a date: the top rows of the two lists, then the day farthest in phase.
list_index() { vm_wine_probe list "$VM_TITLE" "$1" | cut -d' ' -f1; }
list_changed() { [ "$(list_index "$1")" != "$2" ]; }
choose_top_row() {  # LIST LEFT
  local before
  before=$(list_index "$1")
  vm_click $((CX + $2 + 10)) $((CY + 24 + 2 + 6))
  vm_wait 5 "a new selection in list $1" list_changed "$1" "$before"
}
choose_top_row 0 328
new_year=$((1600 + $(list_index 0)))  # the items are "1600" ... "3600"
choose_top_row 1 400
new_month=$((1 + $(list_index 1)))
[ "$new_year" != "$year" ] || vm_fail "the year list's top row is today's year"
read -r -a indexes <<<"$(vm_wine_probe month "$new_year" "$new_month")"
shown_day=$day
[ "$shown_day" -le "${#indexes[@]}" ] || shown_day=${#indexes[@]}
shown_index=${indexes[shown_day - 1]}
target_day=1
for d in $(seq 1 28); do
  dist=$((indexes[d - 1] - shown_index)); dist=${dist#-}
  best=$((indexes[target_day - 1] - shown_index)); best=${best#-}
  [ "$dist" -le "$best" ] || target_day=$d
done
read -r _ shown_n <<<"$(vm_wine_probe artwork "$new_year" "$new_month" "$shown_day")"
read -r target_index target_n <<<"$(vm_wine_probe artwork "$new_year" "$new_month" "$target_day")"
vm_log "chose $new_year-$new_month; the walk goes from index $shown_index to $target_index (day $target_day)"
vm_wait 10 "the picture of $new_year-$new_month-$shown_day (Image$shown_n)" vm_panel_shows_image "$shown_n"

# The day's cell on the screen, as the calendar showing that month draws it.
read -r cell_x cell_y <<<"$(vm_wine_probe cell "$VM_TITLE" "$new_year" "$new_month" "$target_day")"
[ -n "$cell_y" ] || vm_fail "no day cell of $new_year-$new_month-$target_day in the calendar"
vm_click "$cell_x" "$cell_y"
between=0
walked() {  # one frame: true at the target; counts the frames between the two pictures
  local frame
  frame=$(vm_shot walk) || return 1
  vm_panel_shows_image "$target_n" "$frame" && return 0
  vm_panel_shows_image "$shown_n" "$frame" || between=$((between + 1))
  return 1
}
VM_POLL=0 vm_wait 15 "the picture to reach Image$target_n" walked
[ "$between" -gt 0 ] || vm_fail "the picture jumped to the date's without a step between"
vm_log "ok: the picture walked to Image$target_n ($between frames on the way)"

# ---- Hide, then Exit from the menu.
vm_click $((CX + hide_x)) $((CY + hide_y))
vm_wait 5 "the window hidden by Hide" vm_window_hidden "$VM_TITLE"
vm_wait 5 "the window gone from the screen" vm_window_gone "$VM_TITLE"
vm_tray_icon || vm_fail "the icon went away with the window"

vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program ended" vm_ended app
vm_wait 10 "the icon gone" vm_no_tray_icon
vm_log "PASS"
