#!/usr/bin/env bash
# The program on xfce4-panel 4.18 under xfwm4, by one of the two routes its systray plugin
# offers: "sni" (the program on the session bus: a StatusNotifierItem, its menu shown by
# the panel) or "xembed" (the program off the bus: an XEmbed icon docked in the panel).
# The icon is today's 16-px image, pixel for pixel, where the panel asks for 16 px; a left
# press shows the program's menu, a right press the same rows ("Open", a separator,
# "Exit": the panel's own rendering on the SNI route); Open shows the window with no
# taskbar entry and no caption buttons; the panel restarted five times gets the icon back
# every time by the same route; Exit removes it.
set -euo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/hosts.sh"

route=${1:?sni or xembed}
today="2026-12-20"
vm_session_begin "${VM_ARTIFACTS:-}"
vm_start_xvfb 1024x768x24
vm_start_session_bus
vm_start_xfwm4
vm_start_xfce_panel
vm_watch_menus
vm_expect "$today"
if [ "$route" = xembed ]; then
  DBUS_SESSION_BUS_ADDRESS="disabled:" vm_app_start "$today 12:00:00"
else
  vm_app_start "$today 12:00:00"
fi

# The route taken, and the icon in the panel.
on_route() {
  if [ "$route" = sni ]; then
    [ -z "$(vm_icon_window)" ] && vm_icon_at "$EXPECT/icon.png" "$1"
  else
    vm_icon_docked && vm_icon_shows "$1"
  fi
}
icon_point() {
  if [ "$route" = sni ]; then
    vm_icon_at "$EXPECT/icon.png"
    PX=$((IX + 8))
    PY=$((IY + 8))
  else
    vm_geometry "$(vm_icon_window)"
    PX=$((X + WIDTH / 2))
    PY=$((Y + HEIGHT / 2))
  fi
}
no_window() {
  local w
  for w in $(vm_program_windows); do
    vm_fail "a window of the program is on screen: $(xwininfo -id "$w" | head -2 | tail -1)"
  done
}
vm_wait 20 "today's icon in the panel by the $route route" on_route 01-icon
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
no_window

# Left press: the program's menu.
icon_point
vm_click "$PX" "$PY"
vm_wait 5 "the program's menu on a left press" vm_menu_open
vm_shot 02-left-menu >/dev/null
xdotool key Escape
vm_wait 5 "the menu closed" eval '! vm_menu_open'

# Right press: the menu, and Open from it.
vm_click "$PX" "$PY" 3
if [ "$route" = sni ]; then
  vm_wait 5 "the panel's menu on a right press" vm_host_menu_window wrapper-2.0
  vm_wait 5 "the panel read Open, a separator, Exit" vm_host_read_menu
  vm_menu_open && vm_fail "the program opened its own menu besides the panel's"
  vm_shot 03-right-menu >/dev/null
  vm_host_menu_item wrapper-2.0 0
else
  vm_wait 5 "the program's menu on a right press" vm_menu_open
  vm_shot 03-right-menu >/dev/null
  vm_menu_item 0
fi
vm_wait 10 "the window open" vm_form_shown
vm_wait 10 "today's moon picture in the panel" vm_panel_shows 04-open
form=$(vm_form_window)
skip_taskbar() { vm_net_wm_state "$form" | grep -qx _NET_WM_STATE_SKIP_TASKBAR; }
vm_wait 5 "the window off the taskbar" skip_taskbar
# xfwm4 follows the hints: neither minimise nor maximise (nor their buttons).
actions=$(xprop -id "$form" _NET_WM_ALLOWED_ACTIONS)
for a in MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
  grep -q "_NET_WM_ACTION_$a" <<<"$actions" && vm_fail "xfwm4 offers $a: $actions"
done
vm_form_origin
vm_click $((FX + 464 + 24)) $((FY + 4 + 12))
vm_wait 5 "the window hidden" vm_form_hidden

# Five restarts of the panel: back every time, by the same route.
for i in 1 2 3 4 5; do
  vm_stop tray
  vm_wait 10 "the icon gone with the panel ($i)" eval '! on_route gone-'"$i"
  vm_start_xfce_panel
  vm_wait 20 "the icon back by the $route route after restart $i" on_route "05-restart-$i"
  no_window
done

# Exit from the menu: the program ends and the icon goes.
icon_point
if [ "$route" = sni ]; then
  vm_click "$PX" "$PY" 3
  vm_wait 5 "the panel's menu" vm_host_menu_window wrapper-2.0
  vm_host_menu_item wrapper-2.0 2
else
  vm_click "$PX" "$PY"
  vm_wait 5 "the program's menu" vm_menu_open
  vm_menu_item 2
fi
vm_wait 10 "the program ended" vm_ended app
vm_wait 10 "the icon gone" eval '! on_route 06-after-exit'
vm_log "pass"
