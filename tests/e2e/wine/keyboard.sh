#!/usr/bin/env bash
# The keyboard in the Windows program under Wine, at a display scale:
#   keyboard.sh DPI      (96, 144 or 192)
# Tab goes round the controls in the layout's order, and each shows its focus: a ring
# around it that stands out 3:1 from the same pixels without focus, and nothing else of
# the window changes (focus_ring.py, against a screenshot taken while the notification
# area's menu has the keyboard). Return on the focused Hide button hides the window, as a
# click does; Escape hides it from the calendar. Screenshots of the window with each
# control focused in the artifacts folder: focus-NAME.png, and unfocused.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dpi=${1:?the display scale in dots per inch}
. "$here/wine-desktop.sh"

vm_wine_at_scale "$dpi"
today=${VM_TODAY:-2026-12-21}
vm_wine_desktop_begin "$today"

vm_wine_app_start


# The controls that take the keyboard, in the tab order: name, class, layout rectangle.
controls=(
  "calendar VellomiraCalendar 328 98 233 113"
  "year-list ListBox 328 24 57 57"
  "month-list ListBox 400 24 41 57"
  "hide Button 464 4 49 25"
  "exit Button 517 4 49 25"
)
ring=$((2 * $(vm_px 1))) line=$(vm_px 1)

# expect_focus N: control N of the list has the keyboard and shows it (sets the shot).
expect_focus() {
  local name class x y w h sx sy sw sh
  read -r name class x y w h <<<"${controls[$1]}"
  sx=$(vm_px "$x") sy=$(vm_px "$y") sw=$(($(vm_px $((x + w))) - sx)) sh=$(($(vm_px $((y + h))) - sy))
  local want="$class $sx $sy VellomiraForm"
  vm_until 10 vm_focus_is "$VM_TITLE" "$want" || vm_fail "focus not on $name (\"$want\") but on \"$(vm_wine_probe focus "$VM_TITLE")\""
  ring_shows() {
    local shot
    vm_client "$VM_TITLE" || return 1
    shot=$(vm_shot "focus-$name-screen") || return 1
    RING=$($VM_PY "$here/focus_ring.py" "$shot" "$unfocused" "$CX" "$CY" "$CW" "$CH" \
      $((CX + sx)) $((CY + sy)) "$sw" "$sh" "$ring" "$line")
  }
  vm_until 10 ring_shows ||
    vm_fail "the focus of $name does not show (least pixels across the ring changed 3:1, pixels changed outside it: $RING; client at $CX,$CY, unfocused at $UX,$UY)"
  "${VM_XTOOL[@]}" crop "$VM_WORK/focus-$name-screen.png" "$CX" "$CY" "$CW" "$CH" "$VM_WORK/focus-$name.png"
  vm_log "ok: focus on $name, shown (at least $(cut -d' ' -f1 <<<"$RING") of $ring pixels across its ring changed 3:1; none outside)"
}

vm_wait 30 "the icon docked" vm_tray_icon
vm_wait 15 "the window hidden after the start-up animation" vm_window_hidden "$VM_TITLE"
vm_open_menu
vm_choose_in_menu first
vm_wait 10 "the window open" vm_window_open "$VM_TITLE"
vm_wait 5 "the window where Wine has it" vm_align_window "$VM_TITLE"
vm_wait 10 "the window active" vm_window_active "$VM_TITLE"

# ---- The window without focus: the notification area's menu has the keyboard. The
# reference is a screenshot that the next one equals (the ring's repaint done).
vm_open_menu
vm_wait 5 "the window left for the menu" vm_window_inactive "$VM_TITLE"
vm_client "$VM_TITLE"
# same_client A B: the client area is the same in two screenshots.
same_client() {
  $VM_PY -c 'import sys; from PIL import Image
a, b = (Image.open(f).convert("RGB").crop(tuple(map(int, sys.argv[3:7]))) for f in sys.argv[1:3])
sys.exit(a.tobytes() != b.tobytes())' "$1" "$2" "$CX" "$CY" $((CX + CW)) $((CY + CH))
}
previous=""
settled() {
  local shot
  shot=$(vm_shot unfocused-now) || return 1
  if [ -n "$previous" ] && same_client "$previous" "$shot"; then
    return 0
  fi
  previous=$VM_WORK/unfocused-before.png
  cp "$shot" "$previous"
  return 1
}
vm_wait 10 "the window unfocused and still" settled
unfocused=$VM_WORK/unfocused.png
UX=$CX UY=$CY
cp "$VM_WORK/unfocused-now.png" "$unfocused"
"${VM_XTOOL[@]}" crop "$unfocused" "$CX" "$CY" "$CW" "$CH" "$VM_WORK/unfocused-window.png"
# Escape, or a click on the desktop where the menu does not have the X keyboard.
xdotool key Escape
vm_until 3 vm_menu_closed || vm_click 5 5
vm_wait 5 "the menu closed" vm_menu_closed
vm_wait 5 "the window where Wine has it" vm_align_window "$VM_TITLE"
xdotool windowactivate "$XWIN"
vm_wait 10 "the window active again" vm_window_active "$VM_TITLE"
vm_client "$VM_TITLE"

# ---- Round the tab order and back to the start.
expect_focus 0
for i in 1 2 3 4; do
  vm_press "$VM_TITLE" Tab
  expect_focus "$i"
done
vm_press "$VM_TITLE" Tab
expect_focus 0
vm_press "$VM_TITLE" shift+Tab
expect_focus 4
vm_press "$VM_TITLE" shift+Tab
expect_focus 3

# ---- Return presses the focused button: Hide.
vm_press "$VM_TITLE" Return
vm_wait 5 "the window hidden by Return on Hide" vm_window_hidden "$VM_TITLE"
vm_open_menu
vm_choose_in_menu first
vm_wait 10 "the window open again" vm_window_open "$VM_TITLE"
vm_wait 5 "the window where Wine has it" vm_align_window "$VM_TITLE"
vm_client "$VM_TITLE"
expect_focus 3

# ---- Escape from the calendar hides the window as Hide does.
vm_press "$VM_TITLE" Tab
expect_focus 4
vm_press "$VM_TITLE" Tab
expect_focus 0
vm_press "$VM_TITLE" Escape
vm_wait 5 "the window hidden by Escape" vm_window_hidden "$VM_TITLE"
vm_tray_icon || vm_fail "the icon went away with the window"

vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program ended" vm_ended app
vm_log "PASS"
