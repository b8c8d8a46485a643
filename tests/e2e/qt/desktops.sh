# The two desktops most people run, for the Linux program: GNOME Shell with its
# AppIndicator extension (on X11 under Xvfb, or headless on Wayland) and KDE Plasma on X11.
# Each runs as an unprivileged user (the shells refuse or warn as root) with a system and
# a session bus of its own. Sourced after common.sh.

VM_DESK_USER=${VM_DESK_USER:-vellomira-e2e}
VM_GNOME_TRAY=ubuntu-appindicators@ubuntu.com
VM_GNOME_PROBE=vellomira-probe@e2e.vellomira.org

# vm_desk_begin: the session as in desktop.sh; as root, the desktop's user and a directory
# of its own for its runtime and home directories and a copy of the program.
vm_desk_begin() {
  # Before the session's end, so run after it: what the desktop left once the processes
  # the script started are stopped.
  vm_on_exit vm_desk_end
  VM_AS=()
  vm_session_begin "${VM_ARTIFACTS:-}"
  VM_DESK_DIR=$VM_WORK
  if [ "$(id -u)" -eq 0 ]; then
    id "$VM_DESK_USER" >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$VM_DESK_USER" ||
      vm_fail "could not make the user $VM_DESK_USER"
    VM_DESK_DIR=$(mktemp -d /tmp/vm-desktop.XXXXXX)
    chmod 0711 "$VM_DESK_DIR"
    mkdir -p "$VM_DESK_DIR/runtime" "$VM_DESK_DIR/home" "$VM_DESK_DIR/system"
    chmod 0700 "$VM_DESK_DIR/runtime"
    export XDG_RUNTIME_DIR="$VM_DESK_DIR/runtime" HOME="$VM_DESK_DIR/home"
    chown "$VM_DESK_USER" "$XDG_RUNTIME_DIR" "$HOME" "$VM_DESK_DIR/system"
    install -m 0755 "$VM_PROGRAM" "$VM_DESK_DIR/vellomira"
    VM_PROGRAM=$VM_DESK_DIR/vellomira
    VM_AS=(runuser -u "$VM_DESK_USER" --)
  else
    mkdir -p "$VM_DESK_DIR/system"
  fi
  VM_DESK_ENV=(PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 HOME="$HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"
               DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
               DBUS_SYSTEM_BUS_ADDRESS="unix:path=$VM_DESK_DIR/system/bus" LIBGL_ALWAYS_SOFTWARE=1)
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
}

# The processes the buses started and runuser left, then the desktop user's directory
# of its own, when it has one (as root).
vm_desk_end() {
  [ -n "${VM_DESK_DIR:-}" ] || return 0
  vm_desk_reap
  [ "$VM_DESK_DIR" = "$VM_WORK" ] || rm -rf "$VM_DESK_DIR"
}

# The desktop's processes: those the buses started (dconf, kded5, the accessibility
# bus) and those runuser left behind, told from any other by their runtime directory.
vm_desk_pids() {
  local pid user
  user=$(id -u)
  [ ${#VM_AS[@]} -eq 0 ] || user=$VM_DESK_USER
  for pid in $(pgrep -u "$user" 2>/dev/null); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" &&
      echo "$pid"
  done
  return 0
}
vm_desk_reap() {
  local pids
  pids=$(vm_desk_pids)
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086
  kill $pids 2>/dev/null || true
  vm_until 5 eval '[ -z "$(vm_desk_pids)" ]' || {
    pids=$(vm_desk_pids)
    # shellcheck disable=SC2086
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  }
}

# vm_desk COMMAND...: COMMAND as the desktop's user with the desktop's environment only.
vm_desk() { "${VM_AS[@]}" env -i "${VM_DESK_ENV[@]}" "$@"; }
# The same for vm_spawn, which it replaces, so that vm_stop reaches the command itself.
vm_desk_exec() { exec "${VM_AS[@]}" env -i "${VM_DESK_ENV[@]}" "$@"; }

# vm_desk_buses: the system bus (the shells ask it for logind, UPower and the like, and
# do without them) and the session bus, both the desktop user's.
vm_desk_buses() {
  vm_spawn system_bus vm_desk_exec dbus-daemon --session --nofork --nopidfile \
    --address="unix:path=$VM_DESK_DIR/system/bus"
  vm_wait 10 "the system bus" test -S "$VM_DESK_DIR/system/bus"
  vm_spawn bus vm_desk_exec dbus-daemon --session --nofork --nopidfile \
    --address="unix:path=$XDG_RUNTIME_DIR/bus"
  vm_wait 10 "the session bus" test -S "$XDG_RUNTIME_DIR/bus"
}

# vm_desk_app_start DAY: the program as the desktop's user, the wall clock at DAY noon.
vm_desk_app_start() {
  vm_spawn app vm_desk_exec "$@" LD_PRELOAD="$VM_FAKETIME_LIB" FAKETIME="@$VM_TODAY 12:00:00" \
    FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_DONT_RESET=1 "$VM_PROGRAM"
}

# The items the StatusNotifierWatcher holds, one a line.
vm_desk_items() {
  vm_desk dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null | awk '/string "/ {print $2}' | tr -d '"'
}
vm_desk_registered() { vm_desk_items | grep -q .; }
vm_desk_watcher_up() {
  vm_desk dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher 2>/dev/null | grep -q 'boolean true'
}

# ---- GNOME Shell

# vm_gnome_settings: the AppIndicator extension and a probe of our own that lets the
# tests ask the shell (org.gnome.Shell.Eval, the shell's unsafe mode) what it lists.
vm_gnome_settings() {
  local dir="$HOME/.local/share/gnome-shell/extensions/$VM_GNOME_PROBE"
  mkdir -p "$dir"
  cat >"$dir/metadata.json" <<JSON
{"uuid": "$VM_GNOME_PROBE", "name": "Vellomira test probe",
 "description": "Lets the end-to-end tests read the shell's state.", "shell-version": ["43"]}
JSON
  cat >"$dir/extension.js" <<'JS'
function init() {
  return {
    enable() { global.context.unsafe_mode = true; },
    disable() {},
  };
}
JS
  [ ${#VM_AS[@]} -eq 0 ] || chown -R "$VM_DESK_USER" "$HOME"
  vm_desk gsettings set org.gnome.shell disable-user-extensions false
  vm_gnome_extensions "'$VM_GNOME_TRAY', '$VM_GNOME_PROBE'"
  vm_desk gsettings set org.gnome.desktop.interface enable-animations false
}
vm_gnome_extensions() {
  vm_desk gsettings set org.gnome.shell enabled-extensions "[$1]" 2>"$VM_WORK/gsettings.err" ||
    vm_fail "gsettings: $(cat "$VM_WORK/gsettings.err")"
}

# vm_gnome_start x11|wayland: the shell. Without logind it uses its own stand-in where
# /run/systemd/seats is absent: where it is there, the shell gets a mount namespace in
# which /run/systemd is empty (as root, where one can be made: in a chroot whose root is
# no mount point it cannot, and the shell starts as it is); elsewhere it must be absent
# already.
vm_gnome_start() {
  local mode=$1 n=${VM_GNOME_STARTS:-0} args
  VM_GNOME_STARTS=$((n + 1))
  [ "$n" -gt 0 ] || vm_on_exit vm_gnome_report
  if [ "$mode" = x11 ]; then
    args=(XDG_SESSION_TYPE=x11 DISPLAY="$DISPLAY" gnome-shell --x11 --replace)
  else
    args=(XDG_SESSION_TYPE=wayland gnome-shell --headless --virtual-monitor 1280x800 --wayland-display=wayland-vm)
  fi
  if [ "$(id -u)" -eq 0 ] && [ -d /run/systemd/seats ] && unshare -m true 2>/dev/null; then
    vm_spawn "shell$n" unshare -m sh -c 'mount -t tmpfs none /run/systemd && exec "$@"' sh \
      "${VM_AS[@]}" env -i "${VM_DESK_ENV[@]}" XDG_CURRENT_DESKTOP=GNOME "${args[@]}"
  elif [ "$(id -u)" -eq 0 ]; then
    vm_spawn "shell$n" "${VM_AS[@]}" env -i "${VM_DESK_ENV[@]}" XDG_CURRENT_DESKTOP=GNOME "${args[@]}"
  else
    vm_spawn "shell$n" env -i "${VM_DESK_ENV[@]}" XDG_CURRENT_DESKTOP=GNOME "${args[@]}"
  fi
  vm_until 60 vm_gnome_eval_ok ||
    vm_fail "the shell does not answer Eval: $(vm_desk gdbus call --session -d org.gnome.Shell \
      -o /org/gnome/Shell -m org.gnome.Shell.Extensions.GetExtensionInfo "$VM_GNOME_PROBE" 2>&1 | head -c 600); the shell said: $(tail -c 600 "$VM_WORK/shell$n.log" 2>/dev/null)"
  vm_wait 30 "the shell started up" vm_gnome_js_true '!Main.layoutManager._startingUp'
  vm_wait 30 "the AppIndicator extension's StatusNotifierWatcher" vm_desk_watcher_up
  # It starts in the overview.
  vm_gnome_js 'Main.overview.hide(); true' >/dev/null
  vm_wait 10 "the overview closed" vm_gnome_js_true '!Main.overview.visible && !Main.overview.animationInProgress'
}

# vm_gnome_report: after a failure, while the desktop still runs, what each of its
# processes was doing (the shell stalled is told from the shell idle): every thread's
# state and kernel wait, and the stacks of the shell, XWayland and the program where gdb
# is at hand.
# waits: 90 (gdb at most 30 s, for the shell, XWayland and the program)
vm_gnome_report() {
  local rc=$? pid out="$VM_WORK/threads.txt" tid
  [ "$rc" -ne 0 ] || return 0
  for pid in $(vm_desk_pids); do
    echo "== $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | head -c 160)"
    for tid in "/proc/$pid/task/"*; do
      echo "  ${tid##*/} $(cat "$tid/comm" 2>/dev/null) state $(awk '/^State:/ {print $2}' "$tid/status" 2>/dev/null) wchan $(cat "$tid/wchan" 2>/dev/null)"
    done
    case $(cat "/proc/$pid/comm" 2>/dev/null) in
      gnome-shell | Xwayland | vellomira)
        ! command -v gdb >/dev/null ||
          timeout 30 gdb -p "$pid" -batch -nx -ex 'thread apply all bt 12' 2>&1 | grep -E '^(Thread|#)' ;;
    esac
  done >"$out" 2>&1
  vm_log "the desktop's threads at the failure: $out"
  grep -E '^== |state [^S]' "$out" | head -n 40 >&2
}

# vm_gnome_js CODE: the value of CODE in the shell, as JSON; fails when it threw or gave
# no answer within 5 s. A wait polls on through a stall of the shell, which gdbus's own
# 25 s would have spent at one try.
# waits: 5 (the call's timeout)
vm_gnome_js() {
  local out
  out=$(vm_desk gdbus call --session --timeout 5 -d org.gnome.Shell -o /org/gnome/Shell \
    -m org.gnome.Shell.Eval "$1" 2>&1) || return 1
  [[ $out == "(true, "* ]] || { echo "$out" >&2; return 1; }
  out=${out#(true, \'}
  printf '%s\n' "${out%\')}"
}
vm_gnome_eval_ok() { [ "$(vm_gnome_js '1 + 1' 2>/dev/null)" = 2 ]; }
vm_gnome_js_true() { [ "$(vm_gnome_js "$1" 2>/dev/null)" = true ]; }

# The program's windows as the shell has them, one a line: title, minimised, skip_taskbar,
# shown (on screen), x11 (an X11 client: through XWayland on Wayland, framed by the
# shell), maximisable, decorated, and the client area's x and y, separated by commas.
VM_GNOME_FIELDS=(title minimized skip_taskbar shown x11 maximizable decorated x y)
VM_GNOME_WINDOWS='global.get_window_actors().map(a => a.meta_window)
  .filter(w => w.get_wm_class_instance() === "vellomira")
  .map(w => { const c = w.frame_rect_to_client_rect(w.get_frame_rect());
    return [w.get_title(), w.minimized, w.skip_taskbar, w.showing_on_its_workspace() && !w.minimized,
      w.get_client_type() === 1, w.can_maximize(), w.decorated, c.x, c.y].join(","); })
  .join("|")'
vm_gnome_windows() {
  local out
  out=$(vm_gnome_js "$VM_GNOME_WINDOWS") || return 1
  out=${out#\"}
  out=${out%\"}
  [ -z "$out" ] || tr '|' '\n' <<<"$out"
}
# vm_gnome_form FIELD: the form's FIELD (of the window titled as ours); fails without one.
vm_gnome_form() {
  local line i
  line=$(vm_gnome_windows | grep -F "$VM_TITLE,") || return 1
  for i in "${!VM_GNOME_FIELDS[@]}"; do
    if [ "${VM_GNOME_FIELDS[i]}" = "$1" ]; then
      cut -d, -f$((i + 1)) <<<"${line%%$'\n'*}"
      return 0
    fi
  done
  return 1
}
vm_gnome_no_window() { [ -z "$(vm_gnome_windows)" ]; }
vm_gnome_form_shown() { [ "$(vm_gnome_form shown)" = true ]; }
vm_gnome_form_minimised() { [ "$(vm_gnome_form minimized)" = true ]; }
# Whether the dash, the overview or the task switcher would list a window of ours: the
# shell's own test for its overview and switcher (not skip_taskbar), and the apps it counts
# as running for the dash.
vm_gnome_listed() {
  vm_gnome_js_true 'global.get_window_actors().map(a => a.meta_window).some(w =>
      w.get_wm_class_instance() === "vellomira" && !w.skip_taskbar) ||
    imports.gi.Shell.AppSystem.get_default().get_running().some(app =>
      app.get_windows().some(w => w.get_wm_class_instance() === "vellomira"))'
}

# The AppIndicator extension's button of our item in the top bar; sets IX IY, its centre.
VM_GNOME_INDICATOR='Object.values(Main.panel.statusArea).filter(b => b._indicator !== undefined && b.constructor.name.includes("Indicator"))'
vm_gnome_icon_at() {
  local at
  at=$(vm_gnome_js "(() => { const b = $VM_GNOME_INDICATOR.filter(b => b.visible && b.mapped);
    if (b.length !== 1) return 'none';
    const [x, y] = b[0].get_transformed_position(); const [w, h] = b[0].get_transformed_size();
    return Math.round(x + w / 2) + ' ' + Math.round(y + h / 2); })()") || return 1
  at=${at//\"/}
  # A button just made has no place yet ("NaN NaN").
  [[ $at =~ ^[0-9]+\ [0-9]+$ ]] || return 1
  # shellcheck disable=SC2034  # IX IY: read by the scripts that source this
  read -r IX IY <<<"$at"
}
# True when the shell answers that it shows no button of ours (a shell that does not
# answer shows nothing either, but says nothing of our icon).
vm_gnome_icon_none() {
  [ "$(vm_gnome_js "$VM_GNOME_INDICATOR.filter(b => b.visible && b.mapped).length" 2>/dev/null)" = 0 ]
}
# True when the shell's button of ours holds the menu's three rows, read from us: a button
# made a moment ago has an empty menu until then, which a press would open empty, and a
# second press close again.
vm_gnome_menu_ready() {
  [ "$(vm_gnome_js "(() => { const b = $VM_GNOME_INDICATOR.filter(b => b.visible && b.mapped);
    return b.length === 1 ? b[0].menu._getMenuItems().length : 0; })()" 2>/dev/null)" = 3 ]
}
# The labels of the item's menu in the shell, "-" for a separator, when it is open.
vm_gnome_menu_rows() {
  vm_gnome_js "(() => { const b = $VM_GNOME_INDICATOR.filter(b => b.menu && b.menu.isOpen);
    if (b.length !== 1) return 'closed';
    return b[0].menu._getMenuItems().filter(i => i.visible).map(i => i instanceof imports.ui.popupMenu.PopupSeparatorMenuItem ? '-' : i.label.text).join('|'); })()" |
    tr -d '"'
}
vm_gnome_menu_read() { [ "$(vm_gnome_menu_rows)" = 'Open|-|Exit' ]; }
vm_gnome_menu_closed() { [ "$(vm_gnome_menu_rows)" = closed ]; }
# vm_gnome_menu_item N: where row N (0 Open, 2 Exit) of the open menu is; sets MX MY.
vm_gnome_menu_item_at() {
  local at
  at=$(vm_gnome_js "(() => { const b = $VM_GNOME_INDICATOR.filter(b => b.menu && b.menu.isOpen);
    const i = b[0].menu._getMenuItems().filter(i => i.visible)[$1];
    const [x, y] = i.get_transformed_position(); const [w, h] = i.get_transformed_size();
    return Math.round(x + w / 2) + ' ' + Math.round(y + h / 2); })()") || return 1
  at=${at//\"/}
  [[ $at =~ ^[0-9]+\ [0-9]+$ ]] || return 1
  # shellcheck disable=SC2034  # MX MY: read by the scripts that source this
  read -r MX MY <<<"$at"
}

# Input through a virtual pointer of the shell's own (Wayland has no xdotool); buttons
# are Clutter's: 1 left, 3 right.
vm_gnome_click() {
  vm_gnome_js "(() => { const C = imports.gi.Clutter;
    if (!global._vmPointer) global._vmPointer = C.get_default_backend().get_default_seat()
      .create_virtual_device(C.InputDeviceType.POINTER_DEVICE);
    const p = global._vmPointer, t = global.get_current_time() * 1000;
    p.notify_absolute_motion(t, $1, $2);
    p.notify_button(t + 1000, ${3:-1}, C.ButtonState.PRESSED);
    p.notify_button(t + 2000, ${3:-1}, C.ButtonState.RELEASED); return true; })()" >/dev/null
}

# vm_gnome_shot NAME: the screen through the shell's own screenshot call.
vm_gnome_shot() {
  local out="$VM_WORK/$1.png" tmp="$VM_DESK_DIR/runtime/shot.png"
  vm_desk gdbus call --session -d org.gnome.Shell.Screenshot -o /org/gnome/Shell/Screenshot \
    -m org.gnome.Shell.Screenshot.Screenshot false false "$tmp" >/dev/null || return 1
  cat "$tmp" >"$out" && rm -f "$tmp" && echo "$out"
}
