#!/usr/bin/env bash
# The program where a display is missing: with neither a Wayland compositor nor an X
# server it says so and ends with status 1 (no abort), also with options given to xcb in
# QT_QPA_PLATFORM, for a screen number the server lacks (also one that asks for its
# cookie) and for an X server that never answers; with WAYLAND_DISPLAY naming a compositor that is not there, it says so and runs
# on X11.
# waits: 180 (the desktop's start, the script's own waits each at its limit, 5 s a process
# at cleanup).
set -euo pipefail
. "$(dirname "$0")/common.sh"

vm_session_begin "${VM_ARTIFACTS:-}"
status=0
env -u DISPLAY WAYLAND_DISPLAY=wayland-none "$VM_PROGRAM" >"$VM_WORK/none.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || vm_fail "with no display: status $status, not 1: $(cat "$VM_WORK/none.log")"
grep -qx "vellomira: cannot open a window: no Wayland compositor answers at WAYLAND_DISPLAY; DISPLAY is not set." \
  "$VM_WORK/none.log" || vm_fail "with no display: $(cat "$VM_WORK/none.log")"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$VM_PROGRAM" >"$VM_WORK/asked.log" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q "cannot open a window: .*DISPLAY is not set" "$VM_WORK/asked.log" ||
  vm_fail "with xcb asked for and no X server: status $status: $(cat "$VM_WORK/asked.log")"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb:nograb "$VM_PROGRAM" >"$VM_WORK/options.log" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q "cannot open a window: .*DISPLAY is not set" "$VM_WORK/options.log" ||
  vm_fail "with xcb and an option asked for and no X server: status $status: $(cat "$VM_WORK/options.log")"
vm_log "no display: status 1 and the message"

# An X server that accepts and never answers: our message within the deadline, status 1.
for silent in $(seq 150 199); do
  [ -e "/tmp/.X11-unix/X$silent" ] || [ -e "/tmp/.X$silent-lock" ] || break
done
mkdir -p /tmp/.X11-unix
cat >"$VM_WORK/silent.py" <<'PY'
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
print("listening", flush=True)
held = []
while True:
    held.append(s.accept()[0])
PY
vm_spawn silent python3 "$VM_WORK/silent.py" "/tmp/.X11-unix/X$silent"
vm_on_exit rm -f "/tmp/.X11-unix/X$silent"
vm_wait 10 "the silent X server" grep -q listening "$VM_WORK/silent.log"
status=0
env -u WAYLAND_DISPLAY DISPLAY=":$silent" timeout 30 "$VM_PROGRAM" >"$VM_WORK/silent-x.log" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q "cannot open a window: .*the X server at DISPLAY did not answer within" "$VM_WORK/silent-x.log" ||
  vm_fail "with an X server that never answers: status $status: $(cat "$VM_WORK/silent-x.log")"
vm_stop silent
vm_log "a silent X server: status 1 and the message"

vm_start_xvfb 1024x768x24
# A screen that the server does not have: our message, not Qt's abort.
status=0
env -u WAYLAND_DISPLAY DISPLAY="$DISPLAY.7" "$VM_PROGRAM" >"$VM_WORK/screen.log" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q "cannot open a window: .*DISPLAY $DISPLAY.7 names a screen that the X server does not have" "$VM_WORK/screen.log" ||
  vm_fail "with a missing screen: status $status: $(cat "$VM_WORK/screen.log")"

# A server that admits only those with its cookie, as a desktop's does: the program's own
# greeting is refused, and xcb, with the cookie that XAUTHORITY holds, is asked; a screen
# the server lacks is still our message, and without the cookie it ends with status 1.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
xauth -q -f "$VM_WORK/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
: >"$VM_WORK/authfd"
vm_spawn xvfb_auth sh -c 'exec Xvfb -displayfd 3 -auth "$2" -screen 0 640x480x24 -nolisten tcp -noreset 3>"$1"' \
  xvfb "$VM_WORK/authfd" "$VM_WORK/server.auth"
vm_wait 20 "the X server that asks for its cookie" grep -q '[0-9]' "$VM_WORK/authfd"
authed=":$(tr -dc 0-9 <"$VM_WORK/authfd")"
xauth -q -f "$VM_WORK/client.auth" add "$authed" MIT-MAGIC-COOKIE-1 "$cookie"
vm_wait 10 "the cookie admitted" env XAUTHORITY="$VM_WORK/client.auth" DISPLAY="$authed" xdpyinfo
if env XAUTHORITY=/nonexistent DISPLAY="$authed" xdpyinfo >/dev/null 2>&1; then
  vm_fail "the X server of $authed admits a client without the cookie"
fi
status=0
env -u WAYLAND_DISPLAY DISPLAY="$authed.7" XAUTHORITY="$VM_WORK/client.auth" "$VM_PROGRAM" \
  >"$VM_WORK/auth-screen.log" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q "cannot open a window: .*DISPLAY $authed.7 names a screen that the X server does not have" "$VM_WORK/auth-screen.log" ||
  vm_fail "with a cookie and a missing screen: status $status: $(cat "$VM_WORK/auth-screen.log")"
status=0
env -u WAYLAND_DISPLAY DISPLAY="$authed" XAUTHORITY=/nonexistent "$VM_PROGRAM" >"$VM_WORK/auth-none.log" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q "cannot open a window: " "$VM_WORK/auth-none.log" ||
  vm_fail "without the cookie: status $status: $(cat "$VM_WORK/auth-none.log")"
vm_stop xvfb_auth
vm_log "an X server that asks for its cookie: xcb asked with it"

vm_start_wm
export WAYLAND_DISPLAY=wayland-none
vm_app_start "2026-12-20 12:00:00"
form_exists() { [ -n "$(vm_form_window)" ]; }
vm_wait 20 "the window on X11" form_exists
grep -qx "vellomira: no Wayland compositor answers at WAYLAND_DISPLAY; using X11." "$VM_WORK/app.log" ||
  vm_fail "no message about the fallback: $(cat "$VM_WORK/app.log")"
vm_log "pass"
