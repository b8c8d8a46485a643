#!/usr/bin/env bash
# GNOME Shell 43 with its AppIndicator extension, as its users run it: on X11 (under
# Xvfb) or on Wayland (headless, the program through XWayland, where the shell honours
# the skip hints and draws the frame). The icon in the top bar; a left and a right press
# each give the one menu, Open / separator / Exit; Open shows the window with no entry in
# the dash, the overview or the task switcher, and no maximise; Hide; the tray restarted
# three times; an outage past the grace period, then the icon's return, which leaves the
# window hidden as it was; Exit ends the program with status 0.
#   gnome_shell.sh x11|wayland
set -euo pipefail
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/desktops.sh"

mode=${1:-x11}
VM_TODAY=2026-12-21
command -v gnome-shell >/dev/null && [ -d "/usr/share/gnome-shell/extensions/$VM_GNOME_TRAY" ] ||
  vm_fail "gnome-shell and its AppIndicator extension are needed (tools/install-deps.sh --all)"
vm_desk_begin
vm_expect "$VM_TODAY"
read -r hide_x hide_y < <(vm_control_point Button2)
if [ "$mode" = x11 ]; then
  vm_start_xvfb 1280x800x24
  VM_DESK_ENV+=(DISPLAY="$DISPLAY")
fi
vm_desk_buses
vm_gnome_settings
vm_gnome_start "$mode"

shot() { vm_gnome_shot "$1"; }
# On X11 the presses are the X server's own (xdotool); on Wayland a virtual pointer's.
click() {
  if [ "$mode" = x11 ]; then
    # A move onto the point the pointer is at already never ends its --sync.
    [ "$(xdotool getmouselocation --shell | head -2 | cut -d= -f2 | tr '\n' ' ')" = "$1 $2 " ] ||
      xdotool mousemove --sync "$1" "$2"
    xdotool click "${3:-1}"
  else
    vm_gnome_click "$@"
  fi
}
if [ "$mode" = wayland ]; then
  # The shell's own X server for X11 clients, and its Wayland socket.
  display=$(vm_gnome_js 'imports.gi.GLib.getenv("DISPLAY")' | tr -d '"')
  [ -n "$display" ] && [ "$display" != null ] || vm_fail "the shell has no XWayland display"
  xauthority=$(vm_gnome_js 'imports.gi.GLib.getenv("XAUTHORITY")' | tr -d '"')
  vm_log "XWayland at $display ($xauthority)"
  app_env=(WAYLAND_DISPLAY=wayland-vm DISPLAY="$display" XAUTHORITY="$xauthority" XDG_SESSION_TYPE=wayland
           XDG_CURRENT_DESKTOP=GNOME)
else
  app_env=(XDG_SESSION_TYPE=x11 XDG_CURRENT_DESKTOP=GNOME)
fi

# The icon: the extension draws our 16-pixel image at 16 px, a little transparent (its
# opacity 240 over the black bar).
icon_drawn() {
  vm_gnome_icon_at || return 1
  local s
  s=$(shot "$1") || return 1
  "${VM_XTOOL[@]}" find-near "$s" "$EXPECT/icon.png" 16 12 $((IX - 12)) $((IY - 12)) 24 24 >/dev/null
}
vm_desk_app_start env "${app_env[@]}"
vm_wait 20 "our item registered with the extension's watcher" vm_desk_registered
vm_wait 20 "today's icon in the top bar" icon_drawn 01-icon
vm_until 15 vm_gnome_no_window ||
  vm_fail "after the start-up walk the shell has these windows of ours: $(vm_gnome_windows)"
read -r icon_x icon_y <<<"$IX $IY"

# Left and right press: the shell's menu of our item, read from us over dbusmenu, and no
# menu of the program's own beside it.
own_menu() { vm_gnome_windows | grep -vF "$VM_TITLE," | grep -q .; }
press_gives_menu() {
  local button=$1 name=$2
  click "$icon_x" "$icon_y" "$button"
  vm_until 5 vm_gnome_menu_read ||
    vm_fail "a $name press at $icon_x,$icon_y: the menu reads '$(vm_gnome_menu_rows)', windows: $(vm_gnome_windows | tr '\n' ';')"
  if vm_until 1 own_menu; then
    vm_fail "a $name press opened the program's own menu besides the shell's"
  fi
  shot "02-$name-menu" >/dev/null
}
press_gives_menu 1 left
vm_gnome_js 'Main.panel.menuManager.activeMenu && Main.panel.menuManager.activeMenu.close(); true' >/dev/null
vm_wait 5 "the menu closed" vm_gnome_menu_closed
press_gives_menu 3 right

# Open: the window, on no list of the shell's, framed by the shell with no maximise.
vm_wait 5 "the menu's Open" vm_gnome_menu_item_at 0
click "$MX" "$MY"
vm_wait 10 "the window open" vm_gnome_form_shown
panel_shows() {
  local s x y
  x=$(vm_gnome_form x) && y=$(vm_gnome_form y) && s=$(shot "$1") || return 1
  vm_region_equal "$s" $((x + 13)) $((y + 13)) "$EXPECT/moon.png"
}
vm_wait 10 "today's moon picture in the window" panel_shows 03-open
lists_show() {
  local s x y top
  x=$(vm_gnome_form x) && y=$(vm_gnome_form y) && s=$(shot "$1") || return 1
  for top in 224 256 288 320; do
    vm_region_equal "$s" $((x + 432)) $((y + top)) "$EXPECT/daylists.png" 432 "$top" 138 13 || return 1
  done
}
vm_wait 10 "today's day lists in the window" lists_show 03-open-lists
[ "$(vm_gnome_form skip_taskbar)" = true ] || vm_fail "the open window is not kept off the taskbar"
vm_gnome_listed && vm_fail "the shell lists the open window (dash, overview or switcher)"
[ "$(vm_gnome_form x11)" = true ] || vm_fail "the window is a Wayland client, which the shell lists"
[ "$(vm_gnome_form maximizable)" = false ] || vm_fail "the shell offers to maximise the window"
[ "$(vm_gnome_form decorated)" = true ] || vm_fail "the shell draws no frame"
vm_gnome_js 'Main.overview.show(); true' >/dev/null
vm_wait 10 "the overview shown" vm_gnome_js_true 'Main.overview.visible && !Main.overview.animationInProgress'
shot 04-overview >/dev/null
vm_gnome_listed && vm_fail "the overview lists the window"
vm_gnome_js 'Main.overview.hide(); true' >/dev/null
vm_wait 10 "the overview closed" vm_gnome_js_true '!Main.overview.visible && !Main.overview.animationInProgress'

# Hide: back into the tray.
x=$(vm_gnome_form x)
y=$(vm_gnome_form y)
click $((x + hide_x)) $((y + hide_y))
vm_wait 5 "the window hidden" vm_gnome_no_window

# The tray restarted three times: the extension taken out and put back.
for i in 1 2 3; do
  vm_gnome_extensions "'$VM_GNOME_PROBE'"
  vm_wait 10 "the icon gone with the extension ($i)" vm_gnome_icon_none
  vm_gnome_extensions "'$VM_GNOME_TRAY', '$VM_GNOME_PROBE'"
  vm_wait 20 "the icon back after restart $i" icon_drawn "05-restart-$i"
  vm_gnome_no_window || vm_fail "a window of the program came up with the restart"
done

# An outage past the grace period: the window within reach, minimised and listed; the
# icon back: the window hidden again, on no list.
vm_gnome_extensions "'$VM_GNOME_PROBE'"
# The shell will not minimise a window that offers no minimise: it shows it instead.
within_reach() { vm_gnome_listed && [ "$(vm_gnome_form skip_taskbar)" = false ]; }
vm_until 15 within_reach ||
  vm_fail "the tray gone, the window is not within reach: $(vm_gnome_windows | tr '\n' ';')"
vm_log "within reach: $(vm_gnome_windows)"
shot 06-within-reach >/dev/null
vm_gnome_extensions "'$VM_GNOME_TRAY', '$VM_GNOME_PROBE'"
vm_wait 20 "the icon back after the outage" icon_drawn 07-after-outage
vm_wait 5 "the window hidden again" vm_gnome_no_window
vm_gnome_listed && vm_fail "the shell still lists the program after the icon's return"
vm_wait 5 "the icon's place" vm_gnome_icon_at
read -r icon_x icon_y <<<"$IX $IY"

# Exit from the menu: status 0, and the item goes. The shell's icon, made again a moment
# ago, shows its menu once it has read it from us.
vm_wait 10 "the icon's menu read from us" vm_gnome_menu_ready
click "$icon_x" "$icon_y" 3
vm_wait 5 "the menu" vm_gnome_menu_read
vm_wait 5 "the menu's Exit" vm_gnome_menu_item_at 2
click "$MX" "$MY"
vm_wait 10 "the program ended" vm_ended app
status=$(vm_exit_status app)
[ "$status" -eq 0 ] || vm_fail "the program ended with status $status"
vm_wait 10 "the icon gone" eval '! vm_gnome_icon_at'
vm_log "pass"
