#!/usr/bin/env bash
# No XEmbed tray, but a StatusNotifierItem host on the session bus (as on KDE, or GNOME
# with its extension): the program registers an item with today's icon instead, stays
# hidden after start-up, and the host's activation (a left click) opens its menu. The
# item exports that menu over dbusmenu ("Open", a separator, "Exit") for a host that
# shows it itself on a right press; choosing there opens the window or ends the
# program, and the context-menu call still opens the program's own menu.
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${VM_SNI_HOST:?the stand-in host}"

today="2026-12-20"
vm_desktop_begin none
vm_expect "$today"
read -r hide_x hide_y < <(vm_control_point Button2)

vm_start_session_bus
mkfifo "$VM_WORK/host.in"
vm_spawn host sh -c 'exec "$1" <"$2"' host "$VM_SNI_HOST" "$VM_WORK/host.in"
exec 7>"$VM_WORK/host.in"
vm_wait 10 "the host on the bus" grep -qx watching "$VM_WORK/host.log"


vm_watch_wm_states
vm_app_start "$today 12:00:00"
vm_wait 20 "an item registered with the host" grep -q '^registered ' "$VM_WORK/host.log"
vm_wait 10 "the window minimised at start-up" vm_form_was_minimised
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
[ -z "$(vm_icon_window)" ] || vm_fail "an XEmbed icon was made with no XEmbed tray"
vm_host_do "icon $VM_WORK/item-icon.png"
vm_region_equal "$VM_WORK/item-icon.png" 0 0 "$EXPECT/icon.png" || vm_fail "the item does not show today's icon"

# A left click in the host: the menu at the cursor; Open shows the window.
xdotool mousemove --sync 600 400
vm_host_do "activate 600 400"
vm_wait 5 "the menu" vm_menu_open
vm_shot 01-menu >/dev/null
vm_menu_item 0
vm_wait 10 "the window open" vm_form_shown
vm_wait 10 "today's moon picture in the panel" vm_panel_shows 02-open
vm_has_state "$(vm_form_window)" _NET_WM_STATE_SKIP_TASKBAR ||
  vm_fail "with a notification area the window must stay off the taskbar"
[ "$(grep -c "^registered " "$VM_WORK/host.log")" -eq 1 ] || vm_fail "the item registered more than once: $(grep "^registered " "$VM_WORK/host.log" | tr "\n" " ")"

# The host's own menu: the rows of the program's menu, in order.
vm_host_do menu
rows=$(grep '^row ' "$VM_WORK/host.log" | tail -3 | cut -d' ' -f3- | tr '\n' '|')
[ "$rows" = "label Open|separator|label Exit|" ] || vm_fail "the exported menu reads: $rows"
[ "$(grep -c '^row ' "$VM_WORK/host.log")" -eq 3 ] || vm_fail "the exported menu has other rows: $(grep '^row ' "$VM_WORK/host.log" | tr '\n' ' ')"
open_id=$(grep '^row .* label Open$' "$VM_WORK/host.log" | tail -1 | cut -d' ' -f2)
exit_id=$(grep '^row .* label Exit$' "$VM_WORK/host.log" | tail -1 | cut -d' ' -f2)

# The context-menu call (a host that leaves the menu to the item): the program's menu.
vm_form_origin
vm_click $((FX + hide_x)) $((FY + hide_y))
vm_wait 5 "the window hidden" vm_form_hidden
xdotool mousemove --sync 500 300
vm_host_do "context 500 300"
vm_wait 5 "the menu on the context-menu call" vm_menu_open
vm_shot 03-context-menu >/dev/null
xdotool key Escape
vm_wait 5 "the menu closed" eval '! vm_menu_open'
vm_form_hidden || vm_fail "the window came up with the menu"

# "Open" chosen in the host's menu opens the window, off the taskbar.
vm_host_do "choose $open_id"
vm_wait 10 "the window open from the host's menu" vm_form_shown
vm_wait 10 "today's moon picture in the panel" vm_panel_shows 04-open-from-host-menu
grep -qx _NET_WM_STATE_SKIP_TASKBAR <<<"$(vm_net_wm_state "$(vm_form_window)")" ||
  vm_fail "opened from the host's menu, the window has a taskbar entry"
vm_menu_open && vm_fail "the program opened a menu of its own as well"

# "Exit" chosen there ends the program, and its item leaves the bus.
item=$(grep '^registered ' "$VM_WORK/host.log" | tail -1 | cut -d' ' -f2)
item_on_bus() {
  local reply
  reply=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner "string:${item%%/*}") || return 1
  [[ $reply == *'boolean true'* ]]
}
item_on_bus || vm_fail "the item's name $item is not on the bus"
vm_host_do "choose $exit_id"
vm_wait 10 "the program ended by the host's Exit" vm_ended app
vm_wait 5 "the item gone from the bus" eval '! item_on_bus'
exec 7>&-
vm_log "pass"
