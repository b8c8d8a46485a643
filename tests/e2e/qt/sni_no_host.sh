#!/usr/bin/env bash
# A StatusNotifierWatcher with no host that shows anything (the stand-in host of
# sni_host.cpp: no such watcher can be had here without a whole desktop), as a desktop's
# watcher left running without its panel:
#   unlisted-xembed  the watcher says a host is registered, takes our item and never lists
#                    it; an XEmbed tray (trayer) is there: the icon docks in the tray.
#   unlisted         the same with no tray: the window comes within reach (a taskbar entry).
#   late             the watcher says no host is registered, no tray: within reach.
# In each, a host that registers later gets the item (listed by the watcher): the tray
# icon goes, the window leaves the taskbar.
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${VM_SNI_HOST:?the stand-in host}"

mode=${1:?unlisted-xembed, unlisted or late}
today="2026-12-20"
vm_session_begin "${VM_ARTIFACTS:-}"
vm_start_xvfb 1024x768x24
vm_start_wm
[ "$mode" != unlisted-xembed ] || vm_start_tray trayer
vm_expect "$today"
vm_start_session_bus

flag=--unlisted
[ "$mode" != late ] || flag=--late-host
mkfifo "$VM_WORK/host.in"
vm_spawn host sh -c 'exec "$1" "$2" <"$3"' host "$VM_SNI_HOST" "$flag" "$VM_WORK/host.in"
exec 7>"$VM_WORK/host.in"
vm_wait 10 "the watcher on the bus" grep -qx watching "$VM_WORK/host.log"

registrations() { grep -c '^registered ' "$VM_WORK/host.log" || true; }
# The items the watcher lists, one a line.
listed() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null | awk '/string "/ {print $2}' | tr -d '"'
}
skip_taskbar() { vm_has_state "$(vm_form_window)" _NET_WM_STATE_SKIP_TASKBAR; }
# Within reach: the window on screen or minimised, with a taskbar entry.
within_reach() {
  [ -n "$(vm_form_window)" ] && { vm_form_shown || vm_form_minimised; } && ! skip_taskbar
}
no_window() {
  local w
  for w in $(vm_program_windows); do
    vm_fail "a window of the program is on screen: $(xwininfo -id "$w" | head -2 | tail -1)"
  done
}

vm_app_start "$today 12:00:00"
case $mode in
  unlisted-xembed)
    vm_wait 20 "the item offered to the watcher" grep -q '^registered ' "$VM_WORK/host.log"
    vm_wait 15 "the icon docked in the tray instead" vm_icon_docked
    vm_wait 10 "today's phase icon in the tray" vm_icon_shows 01-xembed
    vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
    no_window
    ;;
  unlisted)
    vm_wait 20 "the item offered to the watcher" grep -q '^registered ' "$VM_WORK/host.log"
    vm_wait 20 "the window within reach" within_reach
    ;;
  late)
    vm_wait 20 "the window within reach" within_reach
    [ "$(registrations)" -eq 0 ] || vm_fail "an item registered with a watcher that has no host"
    ;;
  *) vm_fail "unknown mode $mode" ;;
esac
vm_shot 02-no-host >/dev/null
before=$(registrations)

# A host registers: the item is registered (again) and listed; no tray icon beside it,
# and the window leaves the taskbar.
echo host >&7
vm_wait 20 "the item registered once the host is there" eval '[ "$(registrations)" -gt "$before" ]'
vm_wait 10 "the item listed by the watcher" eval 'listed | grep -q .'
vm_wait 10 "no tray icon beside the item" vm_icon_gone
vm_wait 10 "the window off the taskbar" skip_taskbar
[ "$mode" != unlisted-xembed ] || no_window
vm_shot 03-host >/dev/null
exec 7>&-
vm_log "pass"
