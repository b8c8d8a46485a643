#!/usr/bin/env bash
# KDE Plasma 5.27 on X11 as its users run it: KWin, plasmashell with its default panel and
# system tray, kded5 (the StatusNotifierWatcher, started by the bus) and xembedsniproxy.
# The icon in the tray at 22 px, pixel for pixel; a left and a right press each give the
# one menu, Open / separator / Exit; Open shows the window with no taskbar entry and no
# maximise; Hide; plasmashell restarted three times; plasmashell away long enough that the
# window must come within reach, and back; Exit with status 0.
set -euo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/hosts.sh"
. "$(dirname "$0")/desktops.sh"

VM_TODAY=2026-12-21
command -v plasmashell >/dev/null && command -v kwin_x11 >/dev/null ||
  vm_fail "plasmashell and kwin_x11 are needed (tools/install-deps.sh --all)"
vm_desk_begin
vm_expect "$VM_TODAY"
read -r hide_x hide_y < <(vm_control_point Button2)
vm_start_xvfb 1024x768x24
VM_DESK_ENV+=(DISPLAY="$DISPLAY" XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
              XDG_SESSION_TYPE=x11 QT_QPA_PLATFORM=xcb)
vm_desk_buses
vm_spawn wm vm_desk_exec kwin_x11 --replace
vm_wait 30 "KWin" vm_wm_running
vm_spawn proxy vm_desk_exec xembedsniproxy
start_plasma() {
  vm_spawn plasma vm_desk_exec plasmashell --no-respawn
  vm_wait 30 "kded5's StatusNotifierWatcher" vm_desk_watcher_up
}
start_plasma

# Plasma draws the 22-pixel image we offer for its 22-pixel cells, unchanged.
icon_in_tray() {
  local s at
  s=$(vm_shot "$1") && at=$("${VM_XTOOL[@]}" find "$s" "$EXPECT/icon-22.png" 0 712 1024 56) || return 1
  read -r IX IY <<<"$at"
  IX=$((IX + 11)) IY=$((IY + 11))
}
vm_desk_app_start env -u QT_QPA_PLATFORM
vm_wait 20 "our item registered with the watcher" vm_desk_registered
vm_wait 30 "today's icon in the tray at 22 px" icon_in_tray 01-icon
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
read -r icon_x icon_y <<<"$IX $IY"

# The menu Plasma shows for our item: a popup window of plasmashell's (override-redirect,
# menu-sized) above the panel; prints its id.
plasma_menu() {
  local w info
  for w in $(xdotool search --onlyvisible --classname '^plasmashell$' 2>/dev/null); do
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    grep -q 'Override Redirect State: yes' <<<"$info" || continue
    vm_geometry "$w" || continue
    if [ "$WIDTH" -ge 60 ] && [ "$WIDTH" -le 400 ] && [ "$HEIGHT" -ge 40 ] && [ "$HEIGHT" -le 200 ] &&
      [ $((Y + HEIGHT)) -le 730 ]; then
      echo "$w"
      return 0
    fi
  done
  return 1
}
# plasma_menu_item N: clicks row N (0 Open, 2 Exit) of Plasma's menu.
plasma_menu_item() {
  local m
  m=$(plasma_menu) || vm_fail "no menu of Plasma's"
  vm_geometry "$m"
  local y=$((Y + 4 + HEIGHT / 6))
  [ "$1" -eq 0 ] || y=$((Y + HEIGHT - 4 - HEIGHT / 6))
  click $((X + WIDTH / 2)) "$y"
}
click() {
  xdotool mousemove --sync 512 300
  xdotool mousemove --sync "$1" "$2" click "${3:-1}"
}
left_menu=ok
click "$icon_x" "$icon_y" 1
if vm_until 5 plasma_menu; then
  vm_menu_open && left_menu="Plasma's menu and the program's own besides"
else
  vm_menu_open && left_menu="the program's own menu, not Plasma's"
  [ "$left_menu" != ok ] || left_menu="no menu"
fi
vm_shot 02-left-menu >/dev/null
# Dismissed by a press beside it, on the desktop.
xdotool mousemove --sync 512 300 click 1
vm_wait 5 "the menu dismissed" eval '! plasma_menu && ! vm_menu_open'
click "$icon_x" "$icon_y" 3
vm_wait 5 "Plasma's menu on a right press" plasma_menu
vm_menu_open && vm_fail "a right press opened the program's own menu besides Plasma's"
vm_shot 03-right-menu >/dev/null
plasma_menu_item 0

vm_wait 10 "the window open" vm_form_shown
vm_wait 10 "today's moon picture in the window" vm_panel_shows 04-open
vm_wait 10 "today's day lists in the window" vm_daylists_show 04-open-lists
form=$(vm_form_window)
skip_taskbar() { vm_has_state "$form" _NET_WM_STATE_SKIP_TASKBAR; }
vm_wait 5 "the window off the taskbar" skip_taskbar
actions=$(xprop -id "$form" _NET_WM_ALLOWED_ACTIONS)
grep -q _NET_WM_ACTION_MAXIMIZE <<<"$actions" && vm_fail "KWin offers to maximise the window: $actions"
vm_form_origin
xdotool mousemove --sync $((FX + hide_x)) $((FY + hide_y)) click 1
vm_wait 5 "the window hidden" vm_form_hidden

for i in 1 2 3; do
  vm_stop plasma
  vm_wait 10 "the icon gone with plasmashell ($i)" eval '! icon_in_tray gone-'"$i"
  start_plasma
  vm_wait 30 "the icon back after restart $i" icon_in_tray "05-restart-$i"
  for w in $(vm_program_windows); do
    vm_fail "a window of the program came up with plasmashell"
  done
done

# plasmashell away for good: kded5's watcher still says a host is there and
# xembedsniproxy still takes XEmbed icons, handing them to that same watcher, so neither
# shows the icon; the window comes within reach, on the taskbar. plasmashell back: the
# icon in the tray again, and the window, which the user never opened, hidden again.
vm_stop plasma
within_reach() {
  local w
  w=$(vm_form_window)
  [ -n "$w" ] && { vm_form_shown || vm_form_minimised; } && ! vm_has_state "$w" _NET_WM_STATE_SKIP_TASKBAR
}
vm_wait 40 "the window within reach with plasmashell gone" within_reach
vm_log "within reach: WM_STATE $(vm_wm_state "$(vm_form_window)")"
vm_shot 06-within-reach >/dev/null
start_plasma
vm_wait 30 "the icon back with plasmashell" icon_in_tray 07-back
vm_wait 10 "the window hidden again" vm_form_hidden
read -r icon_x icon_y <<<"$IX $IY"

# Exit from Plasma's menu: status 0, and the icon goes.
click "$icon_x" "$icon_y" 3
vm_wait 5 "Plasma's menu" plasma_menu
plasma_menu_item 2
vm_wait 10 "the program ended" vm_ended app
status=$(vm_exit_status app)
[ "$status" -eq 0 ] || vm_fail "the program ended with status $status"
vm_wait 10 "the icon gone" eval '! icon_in_tray 06-after-exit'
# What the session went on past, said together.
fails=()
[ "$left_menu" = ok ] || fails+=("a left press gave $left_menu")
[ ${#fails[@]} -eq 0 ] || vm_fail "$(IFS=';'; echo "${fails[*]}")"
vm_log "pass"
