#!/usr/bin/env bash
# The system services' news reaches the program: after a wake from sleep (logind's
# PrepareForSleep(false)) and after a new time zone (timedated), the icon shows the date
# the clock now reads, with no user action and hours before the hourly refresh. A stand-in
# takes the services' names on a private bus that the program has as its system bus; the
# faked clock is moved on in between, as the real one moves during sleep.
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${VM_BUS_SIGNAL:?the stand-in services}"

vm_desktop_begin trayer
system_bus="unix:path=$XDG_RUNTIME_DIR/system_bus_socket"
vm_spawn bus dbus-daemon --session --nofork --nopidfile --address="$system_bus"
vm_wait 10 "the stand-in system bus" test -S "$XDG_RUNTIME_DIR/system_bus_socket"
signal() { DBUS_SESSION_BUS_ADDRESS=$system_bus "$VM_BUS_SIGNAL" "$1" || vm_fail "could not send $1"; }

clock="$VM_WORK/faketime"
echo "@2026-12-20 12:00:00" >"$clock"
vm_spawn app env LD_PRELOAD="$VM_FAKETIME_LIB" FAKETIME_TIMESTAMP_FILE="$clock" FAKETIME_NO_CACHE=1 \
  FAKETIME_DONT_FAKE_MONOTONIC=1 DBUS_SYSTEM_BUS_ADDRESS="$system_bus" "$VM_PROGRAM"
vm_expect 2026-12-20
vm_wait 20 "the icon docked" vm_icon_docked
vm_wait 10 "the phase icon of 20 December" vm_icon_shows 01-start
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden

# Asleep over a night and a half: going to sleep changes nothing, the wake shows the day.
signal sleep
echo "@2026-12-21 23:00:00" >"$clock"
signal wake
vm_expect 2026-12-21
vm_wait 10 "the phase icon of 21 December after the wake" vm_icon_shows 02-woken

# A new time zone puts the clock into the next day.
echo "@2026-12-22 01:00:00" >"$clock"
signal timezone
vm_expect 2026-12-22
vm_wait 10 "the phase icon of 22 December after the zone changed" vm_icon_shows 03-zone
vm_form_hidden || vm_fail "the window came up"
vm_log "pass"
