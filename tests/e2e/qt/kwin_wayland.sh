#!/usr/bin/env bash
# KWin on Wayland (Plasma's compositor, virtual output), as a KDE session:
#   kwin_wayland.sh xwayland  KWin with XWayland; the program, given both displays, runs
#                             through XWayland.
#   kwin_wayland.sh native    KWin without XWayland; the program, given no X display, is
#                             a Wayland client (Plasma's shell protocol keeps its window off
#                             the taskbar and the switcher).
# KWin itself (its scripting) reports the open window off the taskbar, framed, with no
# maximise; as a Wayland client, closed through KWin (as Alt+F4 does: the Hide button's
# handler) it is gone, opened again (on a new surface) it is still off the taskbar, and it
# has its taskbar entry while the host is away; Exit ends the program with status 0.
# plasmashell's tray cannot be driven here without input devices: the StatusNotifierItem
# host is the stand-in of sni_fallback.sh, which opens the window
# through the item's exported menu as a host does.
set -euo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/desktops.sh"
: "${VM_SNI_HOST:?the stand-in host}"
mode=${1:-xwayland}
case $mode in
  xwayland) kwin_x=(--xwayland) ;;
  native) kwin_x=() ;;
  *) vm_fail "unknown mode $mode (xwayland or native)" ;;
esac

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
  --width 1024 --height 768 "${kwin_x[@]}" --socket wayland-kw
vm_wait 30 "KWin's Wayland socket" test -S "$XDG_RUNTIME_DIR/wayland-kw"
xwayland_display() {
  local pid
  for pid in $(vm_desk_pids); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -o '^[^ ]*Xwayland :[0-9]*' | sed 's/.* //' && return 0
  done
  return 1
}
app_env=(WAYLAND_DISPLAY=wayland-kw)
if [ "$mode" = xwayland ]; then
  vm_wait 30 "KWin's XWayland" xwayland_display
  display=$(xwayland_display)
  vm_log "XWayland at $display"
  app_env+=(DISPLAY="$display")
fi
kwin_up() { vm_desk dbus-send --session --print-reply --dest=org.kde.KWin /KWin org.freedesktop.DBus.Peer.Ping; }
vm_wait 30 "KWin on the bus" kwin_up

mkfifo "$VM_DESK_DIR/host.in"
chmod a+rw "$VM_DESK_DIR/host.in"
vm_spawn host vm_desk_exec sh -c 'exec "$1" <"$2"' host "$VM_DESK_DIR/sni_host" "$VM_DESK_DIR/host.in"
exec 7>"$VM_DESK_DIR/host.in"
vm_wait 10 "the host on the bus" grep -qx watching "$VM_WORK/host.log"

# kwin_script NAME BODY: runs BODY (JavaScript, which may print lines starting with the
# marker $MARKER) in KWin's scripting and prints those lines without the marker; its print()
# reaches the log with its debug category on. Each call's own marker (it runs in a
# subshell, where a counter would not move on).
kwin_script() {
  local stamp=${EPOCHREALTIME/./}
  local js="$VM_DESK_DIR/$1-$stamp.js" marker="vm-$1-$stamp"
  printf '%s\nprint("%s|end");\n' "${2//\$MARKER/$marker}" "$marker" >"$js"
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
# kwin_windows: our windows as KWin has them, one a line: caption, skipTaskbar,
# minimized, maximizable, noBorder, skipSwitcher.
kwin_windows() {
  kwin_script list '
workspace.clientList().forEach(function (c) {
  if (c.resourceName === "vellomira" || c.resourceClass === "vellomira")
    print("$MARKER|" + c.caption + "|" + c.skipTaskbar + "|" + c.minimized +
          "|" + c.maximizable + "|" + c.noBorder + "|" + c.skipSwitcher);
});'
}
form_line() { kwin_windows | grep -F "$VM_TITLE|"; }
form_open() { form_line | grep -q "|false|"; }
no_form() { [ -z "$(kwin_windows)" ]; }

# kwin_close: KWin closes our windows, as Alt+F4 does.
kwin_close() {
  kwin_script close '
workspace.clientList().forEach(function (c) {
  if (c.resourceName === "vellomira" || c.resourceClass === "vellomira")
    c.closeWindow();
});' >/dev/null
}

vm_desk_app_start env "${app_env[@]}"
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
# check_open WHEN: the window open, as KWin has it: off the taskbar, framed, no maximise.
check_open() {
  vm_wait 10 "the window open ($1)" form_open
  local line skip minimized maximizable no_border switcher
  line=$(form_line)
  vm_log "KWin ($1): $line"
  IFS='|' read -r _ skip minimized maximizable no_border switcher <<<"$line"
  [ "$skip" = true ] || vm_fail "KWin has the window on the taskbar, $1 (skipTaskbar $skip)"
  [ "$minimized" = false ] || vm_fail "the window is minimised, $1"
  [ "$maximizable" = false ] || vm_fail "KWin offers to maximise the window, $1"
  [ "$no_border" = false ] || vm_fail "KWin draws no frame for the window, $1"
  # An X11 window's hints have no word for the switcher; a Plasma surface's have.
  if [ "$mode" = native ]; then
    [ "$switcher" = true ] || vm_fail "KWin has the window in its switcher, $1 (skipSwitcher $switcher)"
  fi
}
vm_host_do "choose $open_id"
check_open "first open"

# Closed through KWin: hidden, not ended; opened again, its new surface off the taskbar.
# (The X11 window's hints offer KWin no close: there the Hide button is the only way.)
if [ "$mode" = native ]; then
  kwin_close || vm_fail "KWin's script to close the window did not run"
  vm_wait 10 "the window hidden after KWin closed it" no_form
  vm_ended app && vm_fail "the program ended when KWin closed its window"
  vm_host_do menu
  open_id=$(grep '^row .* label Open$' "$VM_WORK/host.log" | tail -1 | cut -d' ' -f2)
  vm_host_do "choose $open_id"
  check_open "opened again"

  # The host gone while the window is open: the window has its taskbar entry again, on
  # the same surface; the host back (the item registered anew): off the taskbar again.
  form_field() { form_line | cut -d'|' -f"$1"; }
  vm_stop host
  vm_wait 10 "the open window on the taskbar with the host gone" eval '[ "$(form_field 2)" = false ]'
  [ "$(form_field 6)" = false ] || vm_fail "the window stays out of the switcher with the host gone"
  mv "$VM_WORK/host.log" "$VM_WORK/host-1.log"
  VM_HOST_ANSWERS=0
  vm_spawn host vm_desk_exec sh -c 'exec "$1" <"$2"' host "$VM_DESK_DIR/sni_host" "$VM_DESK_DIR/host.in"
  vm_wait 20 "the item registered with the host again" grep -q '^registered ' "$VM_WORK/host.log"
  vm_wait 10 "the open window off the taskbar with the host back" eval '[ "$(form_field 2)" = true ]'
  check_open "the host back"
  vm_host_do menu
fi

# Exit from the exported menu: status 0.
exit_id=$(grep '^row .* label Exit$' "$VM_WORK/host.log" | tail -1 | cut -d' ' -f2)
vm_host_do "choose $exit_id"
vm_wait 10 "the program ended" vm_ended app
status=$(vm_exit_status app)
[ "$status" -eq 0 ] || vm_fail "the program ended with status $status"
vm_log "pass"
