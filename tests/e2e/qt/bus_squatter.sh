#!/usr/bin/env bash
# Our name on a session bus that admits other users, taken first by another user's
# process (bus_squatter.py, as "nobody"): the program still starts and holds its claim in
# the runtime directory, and a second start sends its Open to the program, never to the
# name's owner of another user.
# waits: 200 (the desktop's start, the script's own waits each at its limit, 5 s a process
# at cleanup).
set -euo pipefail
. "$(dirname "$0")/common.sh"

today="2026-12-20"
vm_desktop_begin trayer

# The bus and its socket where another user can reach them.
shared=$(mktemp -d /tmp/vm-shared-bus.XXXXXX)
chmod 0755 "$shared"
vm_on_exit rm -rf "$shared"
cat >"$shared/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$shared/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
export DBUS_SESSION_BUS_ADDRESS="unix:path=$shared/bus"
vm_spawn bus dbus-daemon --config-file="$shared/bus.conf" --nofork --nopidfile
vm_wait 10 "the shared session bus" test -S "$shared/bus"
cp "$(dirname "$0")/bus_squatter.py" "$shared/"
vm_spawn squatter setpriv --reuid=nobody --regid=nogroup --clear-groups /usr/bin/python3 \
  "$shared/bus_squatter.py" "$DBUS_SESSION_BUS_ADDRESS" org.vellomira.Vellomira
vm_wait 10 "another user's process owning our name" grep -q owned "$VM_WORK/squatter.log"

vm_app_start "$today 12:00:00"
vm_wait 20 "the icon docked beside the squatter" vm_icon_docked
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
grep -q "the session bus name org.vellomira.Vellomira is held by another process" "$VM_WORK/app.log" ||
  vm_fail "the program did not say that its bus name is taken: $(cat "$VM_WORK/app.log")"
rc=0
env LD_PRELOAD="$VM_FAKETIME_LIB" FAKETIME="@$today 12:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 \
  timeout 20 "$VM_PROGRAM" >"$VM_WORK/second.log" 2>&1 || rc=$?
[ "$rc" = 0 ] || vm_fail "the second start ended with status $rc: $(cat "$VM_WORK/second.log")"
vm_wait 10 "the program's window opened by the second start" vm_form_shown
[ "$(xdotool search --classname '^vellomira-tray$' 2>/dev/null | wc -l)" = 1 ] ||
  vm_fail "more than one icon"
! grep -q "called" "$VM_WORK/squatter.log" || vm_fail "the other user's process was asked: $(cat "$VM_WORK/squatter.log")"
vm_log "pass"
