#!/usr/bin/env bash
# The program where a display is missing: with neither a Wayland compositor nor an X
# server it says so and ends with status 1 (no abort); with WAYLAND_DISPLAY naming a
# compositor that is not there, it says so and runs on X11.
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
vm_log "no display: status 1 and the message"

vm_start_xvfb 1024x768x24
vm_start_wm
export WAYLAND_DISPLAY=wayland-none
vm_app_start "2026-12-20 12:00:00"
form_exists() { [ -n "$(vm_form_window)" ]; }
vm_wait 20 "the window on X11" form_exists
grep -qx "vellomira: no Wayland compositor answers at WAYLAND_DISPLAY; using X11." "$VM_WORK/app.log" ||
  vm_fail "no message about the fallback: $(cat "$VM_WORK/app.log")"
vm_log "pass"
