#!/usr/bin/env bash
# KWin on Wayland (Plasma's compositor, virtual output, with XWayland): the program, given
# both displays on a KDE session, runs through XWayland, and KWin itself (its scripting)
# reports the open window off the taskbar, framed, with no maximise; Exit ends it with
# status 0. plasmashell's tray cannot be driven here without input devices: the
# StatusNotifierItem host is the stand-in of sni_fallback.sh, which opens the window
# through the item's exported menu as a host does.
# waits: 300 (the desktop's start, the script's own waits each at its limit, 5 s a process
# at cleanup).
set -euo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/desktops.sh"
: "${VM_SNI_HOST:?the stand-in host}"

VM_TODAY=2026-12-21
command -v kwin_wayland >/dev/null || vm_fail "kwin_wayland is needed (tools/install-deps.sh --all)"
vm_desk_begin
vm_expect "$VM_TODAY"
# The installed binary carries a file capability that exec refuses in a container; a copy
# carries none.
cp /usr/bin/kwin_wayland "$VM_DESK_DIR/kwin_wayland"
install -m 0755 "$VM_SNI_HOST" "$VM_DESK_DIR/sni_host"
VM_DESK_ENV+=(XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=wayland)
vm_desk_buses
vm_spawn kwin vm_desk_exec env QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES=kwin_scripting=true "$VM_DESK_DIR/kwin_wayland" --virtual \
  --width 1024 --height 768 --xwayland --socket wayland-kw
vm_wait 30 "KWin's Wayland socket" test -S "$XDG_RUNTIME_DIR/wayland-kw"
xwayland_display() {
  local pid
  for pid in $(vm_desk_pids); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -o '^[^ ]*Xwayland :[0-9]*' | sed 's/.* //' && return 0
  done
  return 1
}
vm_wait 30 "KWin's XWayland" xwayland_display
display=$(xwayland_display)
vm_log "XWayland at $display"
kwin_up() { vm_desk dbus-send --session --print-reply --dest=org.kde.KWin /KWin org.freedesktop.DBus.Peer.Ping; }
vm_wait 30 "KWin on the bus" kwin_up

mkfifo "$VM_DESK_DIR/host.in"
chmod a+rw "$VM_DESK_DIR/host.in"
vm_spawn host vm_desk_exec sh -c 'exec "$1" <"$2"' host "$VM_DESK_DIR/sni_host" "$VM_DESK_DIR/host.in"
exec 7>"$VM_DESK_DIR/host.in"
vm_wait 10 "the host on the bus" grep -qx watching "$VM_WORK/host.log"

# kwin_windows: our windows as KWin has them, one a line: caption, skipTaskbar,
# minimized, maximizable, noBorder (its print() reaches the log with its
# debug category on).
# Each call's own marker (it runs in a subshell, where a counter would not move on).
kwin_windows() {
  local stamp=${EPOCHREALTIME/./}
  local js="$VM_DESK_DIR/list-$stamp.js" marker="vm-list-$stamp"
  cat >"$js" <<JS
workspace.clientList().forEach(function (c) {
  if (c.resourceName === "vellomira" || c.resourceClass === "vellomira")
    print("$marker|" + c.caption + "|" + c.skipTaskbar + "|" + c.minimized +
          "|" + c.maximizable + "|" + c.noBorder);
});
print("$marker|end");
JS
  chmod a+r "$js"
  vm_desk dbus-send --session --print-reply --dest=org.kde.KWin /Scripting \
    org.kde.kwin.Scripting.loadScript "string:$js" "string:$marker" >/dev/null || return 1
  # start runs the scripts loaded and not yet running.
  vm_desk dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.start >/dev/null ||
    return 1
  vm_until 5 grep -q "$marker|end" "$VM_WORK/kwin.log" || return 1
  vm_desk dbus-send --session --print-reply --dest=org.kde.KWin /Scripting \
    org.kde.kwin.Scripting.unloadScript "string:$marker" >/dev/null || true
  grep -o "$marker|.*" "$VM_WORK/kwin.log" | grep -v "|end$" | cut -d'|' -f2- || true
}
form_line() { kwin_windows | grep -F "$VM_TITLE|"; }
form_open() { form_line | grep -q "|false|"; }
no_form() { [ -z "$(kwin_windows)" ]; }

vm_desk_app_start env WAYLAND_DISPLAY=wayland-kw DISPLAY="$display"
vm_wait 20 "an item registered with the host" grep -q '^registered ' "$VM_WORK/host.log"
# The start-up walk's end: the item shows today's icon, and no window is left.
item_today() {
  # Written by the host as the desktop's user, in its runtime directory.
  vm_host_do "icon $XDG_RUNTIME_DIR/item-icon.png" &&
    vm_region_equal "$XDG_RUNTIME_DIR/item-icon.png" 0 0 "$EXPECT/icon.png"
}
vm_wait 15 "today's icon on the item" item_today
vm_wait 15 "no window after the start-up walk" no_form

vm_host_do menu
open_id=$(grep '^row .* label Open$' "$VM_WORK/host.log" | tail -1 | cut -d' ' -f2)
[ -n "$open_id" ] || vm_fail "the exported menu has no Open"
vm_host_do "choose $open_id"
vm_wait 10 "the window open" form_open
line=$(form_line)
vm_log "KWin: $line"
IFS='|' read -r _ skip minimized maximizable no_border <<<"$line"
[ "$skip" = true ] || vm_fail "KWin has the open window on the taskbar (skipTaskbar $skip)"
[ "$minimized" = false ] || vm_fail "the open window is minimised"
[ "$maximizable" = false ] || vm_fail "KWin offers to maximise the window"
[ "$no_border" = false ] || vm_fail "KWin draws no frame for the window"

# Exit from the exported menu: status 0.
exit_id=$(grep '^row .* label Exit$' "$VM_WORK/host.log" | tail -1 | cut -d' ' -f2)
vm_host_do "choose $exit_id"
vm_wait 10 "the program ended" vm_ended app
status=$(vm_exit_status app)
[ "$status" -eq 0 ] || vm_fail "the program ended with status $status"
vm_log "pass"
