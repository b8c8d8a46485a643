#!/usr/bin/env bash
# One tray client, two protocols: with an XEmbed tray (trayer) and a StatusNotifierWatcher
# that has no host yet, the icon docks in the tray; when a host registers later (the
# watcher came up first, as on a desktop whose panel starts after it), the icon moves to a
# StatusNotifierItem and leaves the tray; when the watcher goes, it docks in the tray
# again; when a watcher with its host comes back, it moves once more. Never two icons,
# never none for long, and the window stays hidden throughout.
# waits: 250 (the desktop's start, the script's own waits each at its limit, 5 s a process
# at cleanup).
set -euo pipefail
. "$(dirname "$0")/common.sh"
: "${VM_SNI_HOST:?the stand-in host}"

today="2026-12-20"
vm_desktop_begin trayer
vm_expect "$today"

vm_start_session_bus

# host_start NAME [ARGS]: a stand-in host reading commands from $VM_WORK/NAME.in on fd 7.
host_start() {
  local name=$1
  shift
  rm -f "$VM_WORK/$name.in"
  mkfifo "$VM_WORK/$name.in"
  vm_spawn "$name" sh -c 'exec "$@" <"$0"' "$VM_WORK/$name.in" "$VM_SNI_HOST" "$@"
  exec 7>"$VM_WORK/$name.in"
  vm_wait 10 "the watcher $name on the bus" grep -qx watching "$VM_WORK/$name.log"
}
registrations() { grep -c '^registered ' "$VM_WORK/$1.log" || true; }
no_window() {
  local w
  for w in $(vm_program_windows); do
    vm_fail "a window of the program is on screen: $(xwininfo -id "$w" | head -2 | tail -1)"
  done
}

host_start watcher1 --late-host
vm_app_start "$today 12:00:00"
vm_wait 20 "the icon docked in the tray (no host yet)" vm_icon_docked
vm_wait 10 "today's phase icon in the tray" vm_icon_shows 01-xembed
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
[ "$(registrations watcher1)" -eq 0 ] || vm_fail "an item registered with a watcher that has no host"

# A host registers: the icon moves to the watcher and leaves the tray.
echo host >&7
vm_wait 10 "an item registered once the host is there" grep -q '^registered ' "$VM_WORK/watcher1.log"
vm_wait 10 "the tray icon gone" vm_icon_gone
[ -z "$(vm_icon_window)" ] || vm_fail "an XEmbed icon is left beside the item"
no_window
vm_shot 02-sni >/dev/null

# The watcher goes: back into the tray, once.
exec 7>&-
vm_stop watcher1
vm_wait 10 "the icon docked in the tray again" vm_icon_docked
vm_wait 10 "today's phase icon in the tray again" vm_icon_shows 03-xembed-again
[ "$(xdotool search --classname '^vellomira-tray$' | wc -l)" -eq 1 ] || vm_fail "more than one tray icon"
no_window

# A watcher with its host comes back: the icon moves once more, and only once.
host_start watcher2
vm_wait 10 "the item registered with the new watcher" grep -q '^registered ' "$VM_WORK/watcher2.log"
vm_wait 10 "the tray icon gone again" vm_icon_gone
[ -z "$(vm_icon_window)" ] || vm_fail "an XEmbed icon is left beside the item"
echo "icon $VM_WORK/item-icon.png" >&7
vm_wait 10 "the item's icon saved" test -s "$VM_WORK/item-icon.png"
vm_region_equal "$VM_WORK/item-icon.png" 0 0 "$EXPECT/icon.png" || vm_fail "the item does not show today's icon"
[ "$(registrations watcher2)" -eq 1 ] || vm_fail "the item registered $(registrations watcher2) times"
no_window
exec 7>&-
vm_log "pass"
