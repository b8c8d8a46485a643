#!/usr/bin/env bash
# The program on lxqt-panel 1.2 with its statusnotifier plugin alone, under openbox: a
# StatusNotifierItem whose menu the panel shows. The icon is today's 16-px image, pixel
# for pixel, where the panel asks for 16 px; a left press shows the program's menu, a
# right press the panel's rendering of the same rows ("Open", a separator, "Exit"); Open
# shows the window with no taskbar entry; the panel restarted five times gets the item
# back every time; Exit removes it.
set -euo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/hosts.sh"

vm_session_begin "${VM_ARTIFACTS:-}"
vm_host_session lxqt sni
vm_log "pass"
