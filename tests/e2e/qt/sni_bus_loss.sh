#!/usr/bin/env bash
# The session bus lost under a StatusNotifierItem (the host: the stand-in of
# sni_host.cpp, which the bus takes with it): with an XEmbed tray (trayer) there, the
# icon docks in it; when a bus comes back at the same address with a host, the item
# registers there again and the tray icon goes. Then with no tray: the bus lost again,
# the window hidden in the item comes within reach (minimised, with a taskbar entry);
# back, the item registers once more and the window leaves the taskbar.
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${VM_SNI_HOST:?the stand-in host}"

today="2026-12-20"
vm_desktop_begin trayer
vm_expect "$today"

# bus_start N: the session bus (its N-th life, at the one address) and a host on it.
bus_start() {
  rm -f "$XDG_RUNTIME_DIR/bus"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
  vm_spawn "bus$1" dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS"
  vm_wait 10 "the session bus ($1)" test -S "$XDG_RUNTIME_DIR/bus"
  rm -f "$VM_WORK/host$1.in"
  mkfifo "$VM_WORK/host$1.in"
  vm_spawn "host$1" sh -c 'exec "$1" <"$2"' host "$VM_SNI_HOST" "$VM_WORK/host$1.in"
  exec 7>"$VM_WORK/host$1.in"
  vm_wait 10 "the host on the bus ($1)" grep -qx watching "$VM_WORK/host$1.log"
}
bus_stop() {
  exec 7>&-
  vm_stop "bus$1"
  vm_stop "host$1"
}
registered() { grep -q '^registered ' "$VM_WORK/host$1.log"; }
skip_taskbar() { vm_has_state "$(vm_form_window)" _NET_WM_STATE_SKIP_TASKBAR; }
no_window() {
  local w
  for w in $(vm_program_windows); do
    vm_fail "a window of the program is on screen: $(xwininfo -id "$w" | head -2 | tail -1)"
  done
}

bus_start 1
vm_app_start "$today 12:00:00"
vm_wait 20 "the item registered with the host" registered 1
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
[ -z "$(vm_icon_window)" ] || vm_fail "a tray icon beside the item"

# The bus goes: the icon docks in the tray, and no window comes up.
bus_stop 1
vm_wait 15 "the icon docked in the tray once the bus is gone" vm_icon_docked
vm_wait 10 "today's phase icon in the tray" vm_icon_shows 01-xembed
no_window

# A bus at the same address, with a host: the item is back there, the tray icon gone.
bus_start 2
vm_wait 20 "the item registered on the new bus" registered 2
vm_wait 10 "the tray icon gone" vm_icon_gone
no_window
vm_form_hidden || vm_fail "the window is not hidden in the item"

# No tray now, and the bus goes again: the window comes within reach.
vm_stop tray
vm_wait 10 "still no tray icon" vm_icon_gone
no_window
bus_stop 2
vm_wait 20 "the window minimised, within reach" vm_form_minimised
skip_taskbar && vm_fail "no notification area, yet the window has no taskbar entry"
vm_shot 02-within-reach >/dev/null

bus_start 3
vm_wait 20 "the item registered on the third bus" registered 3
vm_wait 10 "the window hidden in the item again, no taskbar entry left" vm_form_hidden
exec 7>&-
vm_log "pass"
