# The Linux program on the private desktop of tests/e2e/lib: starting it on a chosen
# "today", finding its windows, and comparing what they show with e2e_expect's pictures.
. "$(dirname "${BASH_SOURCE[0]}")/../lib/desktop.sh"

: "${VM_PROGRAM:?the program to test}"
: "${VM_EXPECT:?the e2e_expect tool}"
VM_FAKETIME_LIB=${VM_FAKETIME_LIB:-/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1}
VM_TITLE="Vellomira V1.5"

# vm_start_session_bus: a private session bus; exports DBUS_SESSION_BUS_ADDRESS.
vm_start_session_bus() {
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
  vm_spawn bus dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS"
  vm_wait 10 "the session bus" test -S "$XDG_RUNTIME_DIR/bus"
}

# vm_desktop_begin [TRAY]: the private desktop that most scripts start with: the session
# (its work directory VM_ARTIFACTS when set), Xvfb at 1024x768, openbox, and the
# notification area TRAY (trayer by default; "none" for no notification area).
vm_desktop_begin() {
  local tray=${1:-trayer}
  vm_session_begin "${VM_ARTIFACTS:-}"
  vm_start_xvfb 1024x768x24
  vm_start_wm
  [ "$tray" = none ] || vm_start_tray "$tray"
}

# vm_second_start DATE NAME: starts the program again, its clock at DATE 12:00:00, and
# prints its exit status (124 when it ran for 20 s); its output in $VM_WORK/second-NAME.log.
vm_second_start() {
  local rc=0
  env LD_PRELOAD="$VM_FAKETIME_LIB" FAKETIME="@$1 12:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    timeout 20 "$VM_PROGRAM" >"$VM_WORK/second-$2.log" 2>&1 || rc=$?
  echo "$rc"
}
# The number of the program's icons docked in an XEmbed tray.
vm_icon_count() { xdotool search --classname '^vellomira-tray$' 2>/dev/null | wc -l; }

# vm_host_do COMMAND: sends COMMAND to the stand-in StatusNotifierItem host (its input on
# file descriptor 7, its log $VM_WORK/host.log), waits for the answer and fails the test
# unless it is "ok".
VM_HOST_ANSWERS=0
vm_host_answered() { [ "$(grep -cx -E 'ok|failed|no item' "$VM_WORK/host.log")" -ge "$VM_HOST_ANSWERS" ]; }
vm_host_do() {
  VM_HOST_ANSWERS=$((VM_HOST_ANSWERS + 1))
  echo "$1" >&7
  vm_wait 10 "the host's answer to '$1'" vm_host_answered
  [ "$(grep -x -E 'ok|failed|no item' "$VM_WORK/host.log" | tail -1)" = ok ] || vm_fail "the host could not: $1"
}

# vm_app_start "YYYY-MM-DD hh:mm:ss": the program, with the wall clock starting there and
# running on (monotonic time, which drives the timers, is left alone).
vm_app_start() {
  [ -r "$VM_FAKETIME_LIB" ] || vm_fail "libfaketime is missing ($VM_FAKETIME_LIB)"
  vm_spawn app env LD_PRELOAD="$VM_FAKETIME_LIB" FAKETIME="@$1" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    FAKETIME_DONT_RESET=1 "$VM_PROGRAM"
}

# vm_expect DATE: the expected pictures of DATE in $VM_WORK/expect-DATE; sets EXPECT.
vm_expect() {
  EXPECT="$VM_WORK/expect-$1"
  mkdir -p "$EXPECT"
  QT_QPA_PLATFORM=offscreen "$VM_EXPECT" "$1" "$EXPECT" >"$EXPECT/values" 2>"$EXPECT/log" ||
    vm_fail "e2e_expect $1"
  vm_log "expected for $1: $(tr '\n' ' ' <"$EXPECT/values")"
}

# vm_find INSTANCE NAME [--onlyvisible]: windows whose WM_CLASS instance and WM_NAME are
# exactly these (xdotool matches one pattern, case-insensitively).
vm_find() {
  local w
  for w in $(xdotool search ${3:-} --classname "^$1\$" 2>/dev/null); do
    xprop -id "$w" WM_CLASS WM_NAME 2>/dev/null |
      awk -v i="\"$1\"," -v n="\"$2\"" '
        /^WM_CLASS/ && $3 == i { c = 1 }
        /^WM_NAME/ { sub(/^[^=]*= /, ""); if ($0 == n) m = 1 }
        END { exit !(c && m) }' && echo "$w"
  done
  return 0
}
vm_icon_window() {
  local ids
  ids=$(xdotool search --classname '^vellomira-tray$' 2>/dev/null) || true
  vm_first "$ids"
}
vm_form_window() {
  local ids
  ids=$(vm_find vellomira "$VM_TITLE")
  vm_first "$ids"
}
# The popup menu: the program's one other top-level window but a tooltip. The icon's
# tooltip is a window of the program too, and shows whenever the pointer rests on the
# icon: taken for the menu, a click meant for Exit lands on the tip.
vm_menu_window() {
  local all form w type
  all=$(vm_program_windows) || true
  form=$(vm_form_window)
  for w in $all; do
    [ "$w" != "$form" ] || continue
    type=$(xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null) || true
    [[ $type != *_NET_WM_WINDOW_TYPE_TOOLTIP* ]] || continue
    echo "$w"
    return 0
  done
  return 0
}
# Windows of the program on screen other than the icon.
vm_program_windows() { xdotool search --onlyvisible --classname '^vellomira$' 2>/dev/null; }

vm_viewable() { [ -n "$1" ] && [ "$(vm_map_state "$1")" = IsViewable ]; }
vm_icon_docked() { vm_viewable "$(vm_icon_window)"; }
vm_icon_gone() { ! vm_icon_docked; }
vm_form_shown() { vm_viewable "$(vm_form_window)"; }
# The window manager's view: Iconic (minimised), Normal, or none for a withdrawn window.
vm_wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state:/ {print $3}'; }
vm_form_minimised() { local w; w=$(vm_form_window); [ -n "$w" ] && [ "$(vm_wm_state "$w")" = Iconic ]; }
# The form Iconic at any moment since vm_watch_wm_states: the minimised start-up, which
# lasts only as long as the walk and is over before a busy machine's poll comes round.
vm_form_was_minimised() { local w; w=$(vm_form_window); [ -n "$w" ] && vm_had_wm_state "$w" Iconic; }
vm_form_hidden() {
  local w
  w=$(vm_form_window)
  [ -n "$w" ] && ! vm_viewable "$w" && [ "$(vm_wm_state "$w")" != Iconic ]
}
vm_menu_open() { [ -n "$(vm_menu_window)" ]; }

# vm_icon_for SLOT: the icon's image for a slot of SLOT pixels, the one drawn for that
# size or the nearest larger (64 at most); sets ICON_SIZE and ICON, its expected picture.
vm_icon_for() {
  for ICON_SIZE in 16 20 22 24 32 48 64; do
    [ "$ICON_SIZE" -lt "$1" ] || break
  done
  ICON="$EXPECT/icon-$ICON_SIZE.png"
  [ "$ICON_SIZE" -ne 16 ] || ICON="$EXPECT/icon.png"
}

# True when the icon's pixels equal the expected image for its slot's size (centred in
# the slot). Keeps the screenshot it looked at as $VM_WORK/$1.png.
vm_icon_shows() {
  local w
  w=$(vm_icon_window)
  vm_viewable "$w" && vm_geometry "$w" || return 1
  vm_shot "$1" >/dev/null
  vm_icon_for "$((WIDTH < HEIGHT ? WIDTH : HEIGHT))"
  vm_region_equal "$VM_WORK/$1.png" $((X + (WIDTH - ICON_SIZE) / 2)) $((Y + (HEIGHT - ICON_SIZE) / 2)) "$ICON"
}

# The form's client area: sets FX FY.
vm_form_origin() {
  local w
  w=$(vm_form_window)
  vm_geometry "$w" || return 1
  FX=$X
  FY=$Y
}

# vm_control_point NAME [ROW]: prints "x y", where a press on the layout's control NAME
# (Button2 for Hide, ListBox1 for the year list...; ROW: a list's row from the top) lands
# in the window's client area, as e2e_expect reads it from the layout.
vm_control_point() { "$VM_EXPECT" at "$@" || vm_fail "no place in the layout for $*"; }

# vm_picture_at: the place of EXPECT's moon picture in the window, as e2e_expect read it
# from the layout; sets PX PY.
vm_picture_at() { read -r PX PY < <(sed -n 's/^picture-at //p' "$EXPECT/values") && [ -n "$PY" ]; }

# True when the panel shows EXPECT/moon.png.
vm_panel_shows() {
  vm_form_shown && vm_form_origin && vm_picture_at || return 1
  vm_shot "$1" >/dev/null
  vm_region_equal "$VM_WORK/$1.png" $((FX + PX)) $((FY + PY)) "$EXPECT/moon.png"
}

# True when the four day lists read as in EXPECT/daylists.png (from the values' column to
# the window's right edge).
vm_daylists_show() {
  vm_form_origin || return 1
  vm_shot "$1" >/dev/null
  local top
  for top in 224 256 288 320; do
    vm_region_equal "$VM_WORK/$1.png" $((FX + 432)) $((FY + top)) "$EXPECT/daylists.png" 432 "$top" 138 13 ||
      return 1
  done
}

# Left press on the icon, then "Open" (the first item) in the menu beside the cursor.
vm_open_from_tray() {
  local w
  w=$(vm_icon_window)
  vm_geometry "$w" || vm_fail "no icon to press"
  vm_click $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  vm_wait 5 "the tray menu" vm_menu_open
  vm_menu_item 0
}

# vm_menu_item N: clicks the N-th item (0 Open, 2 Exit) of the open menu; the menu's
# rows are one item, the separator, one item.
vm_menu_item() {
  local m
  m=$(vm_menu_window)
  vm_geometry "$m" || vm_fail "no menu"
  local y=$((Y + 6 + HEIGHT / 8))
  [ "$1" -eq 0 ] || y=$((Y + HEIGHT - 6 - HEIGHT / 8))
  vm_click $((X + WIDTH / 2)) "$y"
}

vm_net_wm_state() { "${VM_XTOOL[@]}" net-wm-state "$1"; }
