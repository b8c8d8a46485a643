#!/usr/bin/env bash
# The program on lxqt-panel 1.2 under openbox, with one of its two notification-area
# plugins alone: "sni" (the statusnotifier plugin: a StatusNotifierItem whose menu the
# panel shows) or "xembed" (the tray plugin: an XEmbed icon in the slot the plugin gives,
# drawn from the image made for that size or the nearest larger one, never a 16-px image
# scaled up). The icon is pixel for pixel what the panel asks for; a left press shows the
# program's menu, a right press the same rows ("Open", a separator, "Exit": the panel's
# own rendering on the SNI route); Open shows the window with no taskbar entry; the panel
# restarted five times gets the icon back every time by the same route; Exit removes it.
set -euo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/hosts.sh"

vm_session_begin "${VM_ARTIFACTS:-}"
vm_host_session lxqt "${1:?sni or xembed}"
vm_log "pass"
