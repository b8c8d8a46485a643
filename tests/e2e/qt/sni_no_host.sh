#!/usr/bin/env bash
# A StatusNotifierWatcher with no host that shows anything, as a desktop's watcher left
# running without its panel:
#   kded             Plasma's own watcher (kded5's module) without plasmashell: it says a
#                    host is registered and lists our item, and nobody ever reads it; no
#                    tray: the window comes within reach (a taskbar entry).
#   unread           the same from the stand-in watcher of sni_host.cpp.
#   unlisted-xembed  the stand-in says a host is registered, takes our item and never lists
#                    it; an XEmbed tray (trayer) is there: the icon docks in the tray.
#   unlisted         the same with no tray: within reach.
#   late             the stand-in says no host is registered, no tray: within reach.
# Meanwhile the item stays registered with the watcher. In each, a host that registers
# later (with kded5: the stand-in as a host alone, reading what kded5 lists) gets the
# item, listed and read: the tray icon goes, the window leaves the taskbar.
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${VM_SNI_HOST:?the stand-in host}"

mode=${1:?kded, unread, unlisted-xembed, unlisted or late}
today="2026-12-20"
vm_desktop_begin none
[ "$mode" != unlisted-xembed ] || vm_start_tray trayer
vm_expect "$today"
vm_start_session_bus

watcher_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.kde.StatusNotifierWatcher 2>/dev/null | grep -q 'boolean true'
}
if [ "$mode" = kded ]; then
  command -v kded5 >/dev/null || vm_fail "kded5 is needed (tools/install-deps.sh --all)"
  vm_spawn kded env QT_QPA_PLATFORM=offscreen kded5
  # Asked by its name before it holds it, the bus would start a second kded5 of its own.
  kded_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.kde.kded5 2>/dev/null | grep -q 'boolean true'
  }
  vm_wait 20 "kded5 on the bus" kded_up
  # As plasmashell's host would have it started.
  dbus-send --session --print-reply --dest=org.kde.kded5 /kded org.kde.kded5.loadModule \
    string:statusnotifierwatcher >/dev/null
  vm_wait 10 "kded5's StatusNotifierWatcher" watcher_up
else
  flag=--unlisted
  [ "$mode" != late ] || flag=--late-host
  [ "$mode" != unread ] || flag=--unread
  mkfifo "$VM_WORK/host.in"
  vm_spawn host sh -c 'exec "$1" "$2" <"$3"' host "$VM_SNI_HOST" "$flag" "$VM_WORK/host.in"
  exec 7>"$VM_WORK/host.in"
  vm_wait 10 "the watcher on the bus" grep -qx watching "$VM_WORK/host.log"
fi

# How often the item registered with the watcher: the stand-in prints each; kded5's list
# tells only whether it is there.
registrations() {
  if [ "$mode" = kded ]; then listed | grep -c . || true; else grep -c '^registered ' "$VM_WORK/host.log" || true; fi
}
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
  unread | kded)
    vm_wait 20 "the item listed by the watcher" eval 'listed | grep -q .'
    # Taken at its word at first: the window hides into the item after the start-up walk.
    vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
    # Nobody reads it for the time a starting panel may take: then it is within reach.
    vm_wait 40 "the window within reach" within_reach
    ;;
  late)
    vm_wait 20 "the window within reach" within_reach
    [ "$(registrations)" -eq 0 ] || vm_fail "an item registered with a watcher that has no host"
    ;;
  *) vm_fail "unknown mode $mode" ;;
esac
vm_shot 02-no-host >/dev/null
# shellcheck disable=SC2034  # read inside the eval of the wait below
before=$(registrations)

# A host registers: the item is registered (again), listed and read; no tray icon beside
# it, and the window leaves the taskbar.
if [ "$mode" = kded ]; then
  # The item stays on kded5's list meanwhile, for the panel that comes to find it.
  parked=$(listed)
  [ -n "$parked" ] || vm_fail "the item left kded5's list: a panel that comes late would not find it"
  vm_spawn reader "$VM_SNI_HOST" --host-only
  vm_wait 10 "a host registered with kded5" grep -qx hosting "$VM_WORK/reader.log"
  vm_wait 20 "the item registered anew once a host read it" \
    eval '[ -n "$(listed)" ] && [ "$(listed)" != "$parked" ]'
  vm_wait 10 "the new item read by the host" eval '[ "$(grep -c "^read " "$VM_WORK/reader.log")" -ge 2 ]'
  [ "$(listed | grep -c .)" -eq 1 ] || vm_fail "kded5 lists more than our one item: $(listed | tr '\n' ' ')"
else
  echo host >&7
  vm_wait 20 "the item registered once the host is there" eval '[ "$(registrations)" -gt "$before" ]'
  vm_wait 10 "the item listed by the watcher" eval 'listed | grep -q .'
  vm_wait 10 "the item read by the host" grep -q '^read ' "$VM_WORK/host.log"
fi
vm_wait 10 "no tray icon beside the item" vm_icon_gone
# The user never opened the window: it goes back into the icon, off the taskbar.
vm_wait 10 "the window hidden in the item, no taskbar entry left" vm_form_hidden
[ "$mode" != unlisted-xembed ] || no_window
vm_shot 03-host >/dev/null
[ "$mode" = kded ] || exec 7>&-
vm_log "pass"
