#!/usr/bin/env bash
# waybar as a host that comes and goes: a right press shows our menu (through the menu
# the item exports), after waybar is restarted, five times, the icon is back each time, and
# the last one's menu still carries our items: its Exit ends the program.
set -euo pipefail
. "$(dirname "$0")/wayland.sh"

vm_wl_app_session 2026-12-20

# A right press: waybar shows the item's menu; its first item opens the window.
vm_pointer "move $((IX + VM_WL_ICON_SIZE / 2)) $((IY + VM_WL_ICON_SIZE / 2))"
vm_wl_shot 02-before >/dev/null
vm_pointer "click right"
vm_wait 10 "the menu after a right press" vm_wl_menu_opened 02-before 03-menu
vm_wl_menu_item 0
vm_wait 10 "the window at 570x364" vm_wl_form
vm_pointer "move 1000 700"

for round in 1 2 3 4 5; do
  vm_stop waybar
  vm_wait 10 "waybar's watcher gone ($round)" vm_watcher_gone
  vm_waybar_start
  vm_wait 20 "the item registered again ($round)" vm_sni_registered
  vm_wait 20 "today's icon in the bar again ($round)" vm_wl_icon_at "04-back-$round"
done

vm_pointer "move $((IX + VM_WL_ICON_SIZE / 2)) $((IY + VM_WL_ICON_SIZE / 2))"
vm_wl_shot 05-before >/dev/null
vm_pointer "click right"
vm_wait 10 "the menu of the restarted waybar" vm_wl_menu_opened 05-before 06-menu
vm_wl_menu_item 2
vm_wait 10 "the program ended by its Exit" vm_ended app
vm_wait 10 "the item gone from waybar" vm_sni_none
vm_log "pass"
