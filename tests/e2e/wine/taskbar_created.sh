#!/usr/bin/env bash
# A restarted notification area: the icon is taken away, as a shell that restarts loses
# every icon, and the shell's "TaskbarCreated" broadcast must bring it back. Wine re-docks
# icons by itself and never broadcasts the message, so a small program acts as the shell.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"

today=${VM_TODAY:-2025-02-03}
vm_wine_desktop_begin "$today"
read -r _ today_n <<<"$(vm_artwork_of "$today")"

vm_wine_app_start
vm_wait 30 "the icon docked" vm_tray_icon
vm_wait 15 "today's phase icon (TrayIcon$today_n)" vm_tray_icon_shows "$VM_ARTWORK/icons/TrayIcon$today_n.ico"
vm_wait 15 "the window hidden" vm_window_hidden "$VM_TITLE"

dropped=$(vm_wine_probe drop-icons VellomiraMessageWindow)
[ "$dropped" = 1 ] || vm_fail "the shell side removed $dropped icons, not the one of the program"
vm_wait 10 "the icon gone from the notification area" vm_no_tray_icon

vm_wine_probe taskbar-created >/dev/null || vm_fail "could not broadcast TaskbarCreated"
vm_wait 10 "the icon back after TaskbarCreated" vm_tray_icon
vm_wait 10 "today's phase icon back" vm_tray_icon_shows "$VM_ARTWORK/icons/TrayIcon$today_n.ico"

# The icon that came back works: its menu ends the program.
vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program ended" vm_ended app
vm_wait 10 "the icon gone" vm_no_tray_icon
vm_log "PASS"
