#!/usr/bin/env bash
# The Windows program at a display scale other than 96 dpi, under Wine:
#   scaled.sh DPI      (144 or 192, say)
# A prefix of its own, copied from the test prefix, with LogPixels set to DPI. The program
# starts with today's icon docked at the size the shell gives; Open shows a client area
# of 570 x 364 times DPI/96 with every control at its scaled place and size and the
# panel showing today's picture scaled the same way. Screenshots in the artifacts
# folder: open.png (the screen), window.png (the window alone), tray.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dpi=${1:?the display scale in dots per inch}
. "$here/wine-desktop.sh"

# ---- The scaled prefix (made once from the normal one, which stays at 96 dpi), a screen
# with room for the window at twice the layout's size, a tray as tall as a scaled taskbar.
vm_wine_at_scale "$dpi"
today=${VM_TODAY:-2024-06-27}
vm_wine_desktop_begin "$today"

read -r today_index today_n <<<"$(vm_artwork_of "$today")"
vm_log "today is $today: picture index $today_index, artwork $today_n"

vm_wine_app_start

# ---- The icon docked, showing a picture (not an empty socket).
vm_wait 30 "the icon docked" vm_tray_icon
vm_wait 15 "the window hidden after the start-up animation" vm_window_hidden "$VM_TITLE"
icon_drawn() {
  vm_tray_icon || return 1
  local shot
  shot=$(vm_shot tray) || return 1
  ! "${VM_XTOOL[@]}" region-uniform "$shot" "$ICON_X" "$ICON_Y" "$ICON_W" "$ICON_H" >/dev/null
}
vm_wait 15 "a picture in the docked icon" icon_drawn
vm_log "ok: the icon docked in a ${ICON_W}x$ICON_H socket"
# The small-icon size of this scale (16 px times DPI/96): the shell draws the sized icon's
# image of that size unchanged, not the 16-pixel image blown up. (Wine may leave a few
# stale rows beside the icon when its socket moves; the image is looked for, not framed.)
small=$(vm_px 16)
icon_at_size() {
  vm_tray_icon || return 1
  local shot
  shot=$(vm_shot tray) || return 1
  ICON_SIDES=$($VM_PY "$here/icon_size.py" "$shot" "$ICON_X" "$ICON_Y" "$ICON_W" "$ICON_H" \
    "$VM_ARTWORK/icons/sized/TrayIcon$today_n.ico")
  [[ " $ICON_SIDES " == *" $small "* ]]
}
vm_wait 15 "today's icon drawn from its $small-pixel image" icon_at_size
vm_log "ok: the icon's $small-pixel image in the ${ICON_W}x$ICON_H socket (images found unchanged: $ICON_SIDES)"

# ---- Open: the client area and every control scaled.
vm_open_menu
vm_choose_in_menu first
vm_wait 10 "the window open" vm_window_open "$VM_TITLE"
vm_client "$VM_TITLE"
want_w=$(vm_px 570) want_h=$(vm_px 364)
[ "$CW" = "$want_w" ] && [ "$CH" = "$want_h" ] || vm_fail "client area ${CW}x$CH, not ${want_w}x$want_h"
vm_log "ok: client area ${CW}x$CH"
vm_wait 5 "the window where Wine has it" vm_align_window "$VM_TITLE"

vm_wine_probe controls "$VM_TITLE" >"$VM_WORK/controls.txt"
# The layout's places (96-dpi units), as the 96-dpi test checks them, scaled by edges.
while read -r class x y w h state; do
  sx=$(vm_px "$x") sy=$(vm_px "$y") sw=$(($(vm_px $((x + w))) - $(vm_px "$x"))) sh=$(($(vm_px $((y + h))) - $(vm_px "$y")))
  grep -qiE "^$class $sx $sy $sw $sh $state" "$VM_WORK/controls.txt" ||
    vm_fail "no control '$class $sx $sy $sw $sh $state' in: $(tr '\n' ';' <"$VM_WORK/controls.txt")"
done <<'CONTROLS'
VellomiraPanel 8 8 313 310 visible
VellomiraCalendar 328 98 233 113 visible
ListBox 328 24 57 57 visible
ListBox 400 24 41 57 visible
Button 464 4 49 25 visible
Button 517 4 49 25 visible
CONTROLS
vm_log "ok: the controls at their scaled places"

# ---- Today's picture in the panel, drawn at its scaled place and size.
panel_x=$((CX + $(vm_px 8))) panel_y=$((CY + $(vm_px 8)))
top=5
[ "$today_n" = 28 ] && top=2
pic_x=$((panel_x + $(vm_px 5))) pic_y=$((panel_y + $(vm_px "$top"))) pic_w=$(vm_px 300) pic_h=$(vm_px 300)
# Wait until the start-up walk is over: the same picture in two screenshots in a row.
panel_settled() {
  local shot
  shot=$(vm_shot open) || return 1
  read -r shown score second <<<"$($VM_PY "$here/scaled_picture.py" "$shot" "$pic_x" "$pic_y" "$pic_w" "$pic_h" "$VM_ARTWORK/moon")"
  [ "$shown" = "$today_n" ]
}
vm_wait 10 "today's picture (Image$today_n) in the panel" panel_settled
read -r wx wy ww wh _ <<<"$(vm_wine_probe window "$VM_TITLE")"
"${VM_XTOOL[@]}" crop "$VM_WORK/open.png" "$wx" "$wy" "$ww" "$wh" "$VM_WORK/window.png"
vm_log "ok: the panel shows Image$today_n at ${pic_w}x$pic_h (mean difference $score, next best $second)"
# Scaled smoothly, the picture stays close to a resize of its own; a blocky or misplaced
# drawing does not.
awk -v s="$score" 'BEGIN { exit !(s < 4.5) }' || vm_fail "the picture differs from its resize by $score on average"

vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program ended" vm_ended app
vm_log "PASS"
