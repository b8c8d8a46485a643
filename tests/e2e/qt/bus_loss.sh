#!/usr/bin/env bash
# The session bus lost under a running program and started again at the same address:
# the claim to be the one program stays with it all along (in the runtime directory), and
# its name on the bus is taken again once the bus is back. A second start opens its window
# and adds no icon, without the bus and with the new one.
set -euo pipefail
. "$(dirname "$0")/common.sh"

today="2026-12-20"
vm_desktop_begin trayer
vm_start_session_bus
read -r hide_x hide_y < <(vm_control_point Button2)

name_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.vellomira.Vellomira | grep -q 'boolean true'
}
# The window's Hide button: the next Open must show the window again.
hide_form() {
  vm_form_origin || vm_fail "no window to hide"
  vm_click $((FX + hide_x)) $((FY + hide_y))
  vm_wait 5 "the window hidden" vm_form_hidden
}

vm_app_start "$today 12:00:00"
vm_wait 20 "the icon docked" vm_icon_docked
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
vm_wait 10 "the program's name on the bus" name_owned

vm_stop bus
rm -f "$XDG_RUNTIME_DIR/bus"
rc=$(vm_second_start "$today" no-bus)
[ "$rc" = 0 ] || vm_fail "the second start without the bus ended with status $rc: $(cat "$VM_WORK/second-no-bus.log")"
vm_wait 10 "the window opened by a second start without the bus" vm_form_shown
[ "$(vm_icon_count)" = 1 ] || vm_fail "$(vm_icon_count) icons after a second start without the bus"
vm_ended app && vm_fail "the program ended with the bus"

vm_spawn bus2 dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS"
vm_wait 10 "the session bus again" test -S "$XDG_RUNTIME_DIR/bus"
vm_wait 15 "the program's name on the new bus" name_owned
hide_form
# With a runtime directory it cannot use (open to others), the second start can only ask
# on the bus.
mkdir -m 0755 "$VM_WORK/open"
rc=0
env XDG_RUNTIME_DIR="$VM_WORK/open" LD_PRELOAD="$VM_FAKETIME_LIB" FAKETIME="@$today 12:00:00" \
  FAKETIME_DONT_FAKE_MONOTONIC=1 timeout 20 "$VM_PROGRAM" >"$VM_WORK/second-new-bus.log" 2>&1 || rc=$?
[ "$rc" = 0 ] || vm_fail "the second start on the new bus ended with status $rc: $(cat "$VM_WORK/second-new-bus.log")"
vm_wait 10 "the window opened by a second start on the new bus" vm_form_shown
[ "$(vm_icon_count)" = 1 ] || vm_fail "$(vm_icon_count) icons after a second start on the new bus"
vm_log "pass"
