# A private Wayland desktop for the Linux program: sway on its headless backend (no GPU,
# no input devices) with waybar as the notification-area host on a private session bus,
# and a virtual pointer (wl_pointer.py) for the presses. sway refuses to run as root, so
# as root the desktop and the program run as an unprivileged user made for the tests.
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

VM_WL_USER=${VM_WL_USER:-vellomira-e2e}
VM_WL_APP_ID=org.vellomira.Vellomira
# The size waybar shows tray icons at, and its bar's height. waybar takes an item's
# largest image and scales it to this size, so only at 64 px is what it shows ours pixel
# for pixel.
VM_WL_ICON_SIZE=${VM_WL_ICON_SIZE:-64}
VM_WL_BAR=$((VM_WL_ICON_SIZE + 8))

# vm_wl_begin: the session as in desktop.sh, with the runtime and home directories
# belonging to the user who runs the desktop.
vm_wl_begin() {
  # Before the session's end, so run after it: the directory goes once sway and the
  # program are stopped.
  vm_on_exit vm_wl_end
  vm_session_begin "${VM_ARTIFACTS:-}"
  command -v sway >/dev/null && command -v waybar >/dev/null && command -v grim >/dev/null ||
    vm_fail "sway, waybar and grim are needed (tools/install-deps.sh --all)"
  VM_WL_DIR=$VM_WORK
  VM_WL_POINTER="$(dirname "${BASH_SOURCE[0]}")/wl_pointer.py"
  if [ "$(id -u)" -eq 0 ]; then
    id "$VM_WL_USER" >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$VM_WL_USER" ||
      vm_fail "could not make the user $VM_WL_USER"
    # The desktop's user may not reach the build tree (a clone in /root, say): its runtime
    # and home directories, its files and the program go to a directory of its own.
    VM_WL_DIR=$(mktemp -d /tmp/vm-wayland.XXXXXX)
    chmod 0711 "$VM_WL_DIR"
    mkdir -p "$VM_WL_DIR/runtime" "$VM_WL_DIR/home"
    chmod 0700 "$VM_WL_DIR/runtime"
    export XDG_RUNTIME_DIR="$VM_WL_DIR/runtime" HOME="$VM_WL_DIR/home"
    chown "$VM_WL_USER" "$XDG_RUNTIME_DIR" "$HOME"
    install -m 0755 "$VM_PROGRAM" "$VM_WL_DIR/vellomira"
    VM_PROGRAM=$VM_WL_DIR/vellomira
    install -m 0644 "$VM_WL_POINTER" "$VM_WL_DIR/wl_pointer.py"
    VM_WL_POINTER=$VM_WL_DIR/wl_pointer.py
    VM_AS=(runuser -u "$VM_WL_USER" --)
  else
    VM_AS=()
  fi
  VM_WL_ENV=(PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 HOME="$HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"
             DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus")
  cat >"$VM_WL_DIR/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1024x768 position 0 0
xwayland disable
default_border none
default_floating_border none
CONF
  cat >"$VM_WL_DIR/waybar.json" <<'CONF'
{"layer": "top", "position": "top", "height": VM_WL_BAR, "modules-right": ["tray"],
 "tray": {"icon-size": VM_WL_ICON_SIZE, "spacing": 4}}
CONF
  sed -i "s/VM_WL_ICON_SIZE/$VM_WL_ICON_SIZE/; s/VM_WL_BAR/$VM_WL_BAR/" "$VM_WL_DIR/waybar.json"
  printf 'window#waybar { background: #303030; }\n' >"$VM_WL_DIR/waybar.css"
  chmod a+r "$VM_WL_DIR"/*.conf "$VM_WL_DIR"/*.json "$VM_WL_DIR"/*.css
}

# The desktop user's directory of its own, when it has one (as root).
vm_wl_end() {
  [ -z "${VM_WL_DIR:-}" ] || [ "$VM_WL_DIR" = "$VM_WORK" ] || rm -rf "$VM_WL_DIR"
}

# vm_as COMMAND...: COMMAND as the desktop's user, with only the desktop's environment.
vm_as() { "${VM_AS[@]}" env -i "${VM_WL_ENV[@]}" "$@"; }
# The same for vm_spawn, whose background shell it replaces, so that vm_stop reaches it.
vm_as_exec() { exec "${VM_AS[@]}" env -i "${VM_WL_ENV[@]}" "$@"; }

vm_wl_socket() { find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-[0-9]' -type s | head -1 | grep -q .; }
vm_wl_ipc() { find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*.sock' -type s | head -1 | grep -q .; }

# vm_wl_start_desktop: sway, the session bus, the pointer; exports nothing to this shell.
vm_wl_start_desktop() {
  vm_spawn sway "${VM_AS[@]}" env -i "${VM_WL_ENV[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$VM_WL_DIR/sway.conf"
  vm_wait 20 "sway's Wayland socket" vm_wl_socket
  vm_wait 20 "sway's IPC socket" vm_wl_ipc
  VM_WL_ENV+=(WAYLAND_DISPLAY="$(basename "$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-[0-9]' -type s | head -1)")"
              SWAYSOCK="$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*.sock' -type s | head -1)")
  vm_spawn bus "${VM_AS[@]}" env -i "${VM_WL_ENV[@]}" dbus-daemon --session --nofork --nopidfile \
    --address="unix:path=$XDG_RUNTIME_DIR/bus"
  vm_wait 10 "the session bus" test -S "$XDG_RUNTIME_DIR/bus"
  mkfifo "$VM_WL_DIR/pointer.in"
  chmod a+rw "$VM_WL_DIR/pointer.in"
  vm_spawn pointer "${VM_AS[@]}" env -i "${VM_WL_ENV[@]}" sh -c 'exec python3 "$1" <"$2"' pointer \
    "$VM_WL_POINTER" "$VM_WL_DIR/pointer.in"
  exec 8>"$VM_WL_DIR/pointer.in"
  vm_wait 10 "the virtual pointer" grep -qx ready "$VM_WORK/pointer.log"
  VM_POINTER_ANSWERS=0
}

vm_pointer_answered() { [ "$(grep -cx ok "$VM_WORK/pointer.log")" -ge "$VM_POINTER_ANSWERS" ]; }
# vm_pointer COMMAND: one command of wl_pointer.py, waited for.
vm_pointer() {
  VM_POINTER_ANSWERS=$((VM_POINTER_ANSWERS + 1))
  echo "$1" >&8
  vm_wait 10 "the pointer: $1" vm_pointer_answered
}
# vm_wl_click X Y [BUTTON]
vm_wl_click() {
  vm_pointer "move $1 $2"
  vm_pointer "click ${3:-left}"
}

# vm_wl_app_session TODAY: the desktop, waybar, and the program on TODAY at noon; waits for
# its item in the bar (today's icon, pixel for pixel: IX IY) and for no window after the
# start-up walk.
vm_wl_app_session() {
  vm_wl_begin
  vm_expect "$1"
  vm_wl_start_desktop
  vm_waybar_start
  vm_spawn app vm_as_exec LD_PRELOAD="$VM_FAKETIME_LIB" FAKETIME="@$1 12:00:00" \
    FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_DONT_RESET=1 "$VM_PROGRAM"
  vm_wait 20 "an item registered with waybar" vm_sni_registered
  vm_wait 20 "today's icon in the bar at $VM_WL_ICON_SIZE px, pixel for pixel" vm_wl_icon_at 01-icon
  vm_log "icon at $IX,$IY"
  vm_wait 15 "no window after the start-up walk" vm_wl_no_form
}

vm_waybar_start() {
  vm_spawn waybar vm_as_exec waybar -c "$VM_WL_DIR/waybar.json" -s "$VM_WL_DIR/waybar.css"
  vm_wait 20 "waybar's StatusNotifierWatcher" vm_watcher_owned
}
vm_watcher_owned() {
  vm_as dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher | grep -q 'boolean true'
}
vm_watcher_gone() { ! vm_watcher_owned; }
# The items the watcher holds, one a line.
vm_sni_items() {
  vm_as dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null | awk '/string "/ {print $2}' | tr -d '"'
}
vm_sni_registered() { vm_sni_items | grep -q .; }
vm_sni_none() { vm_watcher_owned && ! vm_sni_registered; }

# vm_wl_shot NAME: the whole output as $VM_WORK/NAME.png.
vm_wl_shot() { vm_as grim - >"$VM_WORK/$1.png" && echo "$VM_WORK/$1.png"; }

# vm_wl_icon_at NAME: today's icon in the bar at the size waybar shows
# (EXPECT/icon-S.png, the image drawn for that size, not the 16-pixel one scaled), pixel
# for pixel; sets IX IY (its top-left corner).
vm_wl_icon_at() {
  local at
  vm_wl_shot "$1" >/dev/null || return 1
  at=$("${VM_XTOOL[@]}" find "$VM_WORK/$1.png" "$EXPECT/icon-$VM_WL_ICON_SIZE.png" 0 0 1024 "$VM_WL_BAR") || return 1
  read -r IX IY <<<"$at"
}

# vm_wl_windows: our top-level surfaces as sway sees them, one a line: "x y width height".
vm_wl_windows() {
  vm_as swaymsg -t get_tree | "$VM_PY" -c '
import json, sys
def walk(n):
    if n.get("app_id") == sys.argv[1] and n.get("visible", True):
        r = n["rect"]
        print(r["x"], r["y"], r["width"], r["height"])
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))' "$VM_WL_APP_ID"
}
# The form: the one of our surfaces sway sees at the form's fixed size; sets FX FY.
vm_wl_form() {
  local r
  r=$(vm_wl_windows | awk '$3 == 570 && $4 == 364' | head -1)
  [ -n "$r" ] || return 1
  read -r FX FY _ _ <<<"$r"
}
vm_wl_no_form() { ! vm_wl_form; }

# vm_wl_changed BEFORE AFTER: the box where AFTER differs from BEFORE outside the icon's
# cell in the bar (a press may shade it); sets MX MY MW MH. A menu shows itself so,
# whichever kind of surface it is and wherever it hangs, over the bar or below it.
vm_wl_changed() {
  local box
  box=$("$VM_PY" - "$VM_WORK/$1.png" "$VM_WORK/$2.png" "$IX" "$VM_WL_ICON_SIZE" "$VM_WL_BAR" <<'PY'
import sys
import numpy as np
from PIL import Image
a = np.asarray(Image.open(sys.argv[1]).convert("RGB")).astype(int)
b = np.asarray(Image.open(sys.argv[2]).convert("RGB")).astype(int)
diff = np.any(a != b, axis=2)
ix, size, bar = (int(v) for v in sys.argv[3:6])
diff[:bar, max(ix - 4, 0):ix + size + 4] = False
ys, xs = np.nonzero(diff)
if len(xs) == 0:
    sys.exit(1)
print(xs.min(), ys.min(), xs.max() - xs.min() + 1, ys.max() - ys.min() + 1)
PY
) || return 1
  read -r MX MY MW MH <<<"$box"
}
# vm_wl_menu_opened BEFORE NAME: a menu-sized box changed since BEFORE (shot now as NAME).
vm_wl_menu_opened() {
  vm_wl_shot "$2" >/dev/null && vm_wl_changed "$1" "$2" &&
    [ "$MW" -ge 60 ] && [ "$MW" -le 300 ] && [ "$MH" -ge 30 ] && [ "$MH" -le 120 ]
}
# vm_wl_menu_item N: clicks item N (0 Open, 2 Exit) of the menu in MX MY MW MH: one item,
# the separator, one item.
vm_wl_menu_item() {
  local y=$((MY + 6 + MH / 8))
  [ "$1" -eq 0 ] || y=$((MY + MH - 6 - MH / 8))
  vm_wl_click $((MX + MW / 2)) "$y"
}
vm_wl_no_menu() { vm_wl_shot nomenu >/dev/null && ! vm_wl_changed 02-before nomenu; }
# The window shows EXPECT/moon.png.
vm_wl_panel_shows() {
  vm_wl_form && vm_picture_at && vm_wl_shot "$1" >/dev/null &&
    vm_region_equal "$VM_WORK/$1.png" $((FX + PX)) $((FY + PY)) "$EXPECT/moon.png"
}
