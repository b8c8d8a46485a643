#!/usr/bin/env bash
# One program per session. A second start while one runs opens the running program's
# window, as its menu's Open does, adds no icon and ends with status 0; a stray request
# does nothing; a program killed outright does not block the next start. MODE "bus"
# meets on a private session bus, "socket" (no session bus) in the runtime directory.
set -euo pipefail
. "$(dirname "$0")/common.sh"

mode=${1:-socket}
today="2026-12-20"
vm_desktop_begin trayer
vm_expect "$today"
if [ "$mode" = bus ]; then
  vm_start_session_bus
fi


vm_app_start "$today 12:00:00"
vm_wait 20 "the icon docked" vm_icon_docked
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
if [ "$mode" = socket ]; then
  vm_wait 5 "the socket in the runtime directory" test -S "$XDG_RUNTIME_DIR/vellomira.socket"
  perm=$(stat -c %a "$XDG_RUNTIME_DIR/vellomira.socket")
  [ "$perm" = 600 ] || vm_fail "the socket is open to others: mode $perm"
  # Anything but the one request is refused and changes nothing.
  python3 - "$XDG_RUNTIME_DIR/vellomira.socket" <<'PY' || vm_fail "a stray request was answered"
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.settimeout(5)
s.connect(sys.argv[1])
s.sendall(b"close\n")
sys.exit(1 if s.recv(16) else 0)
PY
  vm_form_hidden || vm_fail "a stray request showed the window"
fi

rc=$(vm_second_start "$today" 1)
[ "$rc" = 0 ] || vm_fail "the second start ended with status $rc: $(cat "$VM_WORK/second-1.log")"
vm_wait 10 "the first program's window open" vm_form_shown
vm_wait 10 "today's moon picture in the panel" vm_panel_shows 01-opened
[ "$(vm_icon_count)" = 1 ] || vm_fail "$(vm_icon_count) icons after the second start"
vm_ended app && vm_fail "the first program ended"
grep -qx _NET_WM_STATE_SKIP_TASKBAR <<<"$(vm_net_wm_state "$(vm_form_window)")" ||
  vm_fail "the window opened by a second start has a taskbar entry"

# Killed outright, the first leaves its claim behind; the next start takes it over.
vm_stop app KILL
vm_wait 10 "the icon gone with the killed program" vm_icon_gone
vm_app_start "$today 12:00:00"
vm_wait 20 "the icon of a new start docked" vm_icon_docked
vm_wait 15 "its window hidden after the start-up walk" vm_form_hidden
rc=$(vm_second_start "$today" 2)
[ "$rc" = 0 ] || vm_fail "the second start after a crash ended with status $rc: $(cat "$VM_WORK/second-2.log")"
vm_wait 10 "the new program's window open" vm_form_shown
[ "$(vm_icon_count)" = 1 ] || vm_fail "$(vm_icon_count) icons after the second start"
vm_log "pass"
