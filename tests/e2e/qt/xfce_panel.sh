#!/usr/bin/env bash
# The program on xfce4-panel 4.18 under xfwm4, by one of the two routes its systray plugin
# offers: "sni" (the program on the session bus: a StatusNotifierItem, its menu shown by
# the panel) or "xembed" (the program off the bus: an XEmbed icon docked in the panel).
# The icon is today's 16-px image, pixel for pixel, where the panel asks for 16 px; a left
# press shows the program's menu, a right press the same rows ("Open", a separator,
# "Exit": the panel's own rendering on the SNI route); Open shows the window with no
# taskbar entry and no caption buttons; the panel restarted five times gets the icon back
# every time by the same route; Exit removes it.
set -euo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/hosts.sh"

vm_session_begin "${VM_ARTIFACTS:-}"
vm_host_session xfce "${1:?sni or xembed}"
vm_log "pass"
