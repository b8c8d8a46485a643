#!/usr/bin/env bash
# The Linux program as a native Wayland client (no X server at all) under sway with
# waybar's tray: today's icon in the bar, a left press opens our menu, Open shows the
# window at its fixed size, a press on the icon while the menu is open closes it, and
# Exit removes the icon and ends the program.
set -euo pipefail
. "$(dirname "$0")/wayland.sh"

vm_wl_app_session 2026-12-20
grep -q "xcb\\|Could not" "$VM_WORK/app.log" && vm_fail "the program did not start on Wayland: $(cat "$VM_WORK/app.log")"

# A left press on the icon: our menu. A second press closes it.
vm_pointer "move $((IX + VM_WL_ICON_SIZE / 2)) $((IY + VM_WL_ICON_SIZE / 2))"
vm_wl_shot 02-before >/dev/null
vm_pointer "click left"
vm_wait 10 "the menu after a left press" vm_wl_menu_opened 02-before 03-menu
vm_log "menu at $MX,$MY ${MW}x$MH"
vm_wl_click $((IX + VM_WL_ICON_SIZE / 2)) $((IY + VM_WL_ICON_SIZE / 2))
vm_wait 10 "the menu closed by a second press" vm_wl_no_menu
vm_pointer "click left"
vm_wait 10 "the menu again" vm_wl_menu_opened 02-before 04-menu

# Open: the window at its fixed size.
vm_wl_menu_item 0
vm_wait 10 "the window at 570x364" vm_wl_form
vm_pointer "move 1000 700"  # the cursor off the picture
vm_wait 10 "today's moon in the window" vm_wl_panel_shows 05-open

# Exit from the menu: the icon goes and the program ends.
vm_pointer "move $((IX + VM_WL_ICON_SIZE / 2)) $((IY + VM_WL_ICON_SIZE / 2))"
vm_wl_shot 06-before >/dev/null
vm_pointer "click left"
vm_wait 10 "the menu over the open window" vm_wl_menu_opened 06-before 07-menu
vm_log "menu at $MX,$MY ${MW}x$MH"
vm_wl_menu_item 2
vm_wait 10 "the program ended" vm_ended app
vm_wait 10 "the item gone from waybar" vm_sni_none
vm_log "pass"
