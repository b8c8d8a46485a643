# Helpers for the Windows program's end-to-end tests: a private X desktop (../lib) with
# trayer as the notification area and one wineserver of the test prefix serving it.
#
#   . tests/e2e/wine/wine-desktop.sh
#   vm_wine_desktop_begin 2025-02-03    # the desktop as below, the programs' clock on that day
#   vm_wine_begin "$work_dir"          # desktop, tray host, wineserver; all ended at exit
#   vm_on_exit COMMAND...               # one more cleanup step at exit (../lib/desktop.sh)
#   vm_wine_app_start                   # the program, from a folder of its own
#   vm_wine_spawn app DIR PROGRAM.exe   # started from DIR, as a user would start it
#   vm_wait 20 "the icon" vm_tray_icon  # sets ICON_X ICON_Y ICON_W ICON_H
#   vm_wine_probe client "$VM_TITLE"
#
# Environment: VM_WINEPREFIX (the prefix), VM_PROBE (probe.exe), VM_SOURCE_DIR, VM_ARTWORK
# (the artwork as the program under test embedded it; default: assets/).
# VM_TIME_SHIFT=<seconds> moves the wall clock of the programs started (tools/wine).
# VM_SCREEN=WxHxD: the X screen (default 1024x768x24); VM_TRAY_HEIGHT: the tray's height (24).

. "$(dirname "${BASH_SOURCE[0]}")/../lib/desktop.sh"

: "${VM_SOURCE_DIR:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)}"
VM_WINE_TOOLS=$VM_SOURCE_DIR/tools/wine
: "${VM_ARTWORK:=$VM_SOURCE_DIR/assets}"

# shellcheck disable=SC2034  # the scripts' window title
VM_TITLE="Vellomira V1.5"
VM_PROCESS_CLASS=vellomira.exe

# Every Wine process of this desktop, the program included, ends with the server.
vm_wine_server_end() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
}

# vm_wine_scaled_prefix DPI: VM_WINEPREFIX becomes a prefix of its own at DPI (LogPixels),
# copied once from the test prefix, which stays at 96 dpi; at 96 it stays the test prefix.
vm_wine_scaled_prefix() {
  [ "$1" != 96 ] || return 0
  local base=${VM_WINEPREFIX:?the test prefix} dpi=$1 scaled
  "$VM_WINE_TOOLS/make-prefix.sh" "$base" >/dev/null
  scaled=$base-dpi$dpi
  (
    exec 9>"$scaled.lock"
    flock 9
    if [ ! -f "$scaled/.vellomira-dpi-$dpi" ] || [ "$base/.vellomira-ready" -nt "$scaled/.vellomira-dpi-$dpi" ]; then
      rm -rf "$scaled"
      cp -a "$base" "$scaled"
      export WINEPREFIX=$scaled WINEARCH=win32 WINEDEBUG=-all
      env -u DISPLAY wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        </dev/null >/dev/null 2>&1
      env -u DISPLAY wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
        /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
      wineserver -w
      touch "$scaled/.vellomira-dpi-$dpi"
    fi
  )
  VM_WINEPREFIX=$scaled
}

# vm_wine_begin [DIR]
vm_wine_begin() {
  : "${VM_WINEPREFIX:?the test prefix}"
  local prefix=$VM_WINEPREFIX
  vm_session_begin "${1:-}"
  vm_on_exit vm_wine_server_end
  export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
  "$VM_WINE_TOOLS/make-prefix.sh" "$WINEPREFIX" >/dev/null
  # A server started by a console run (no display) must not serve this desktop.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true

  vm_start_xvfb "${VM_SCREEN:-1024x768x24}"
  vm_start_wm
  vm_start_fixed_tray

  vm_spawn wineserver wineserver -f -p
  vm_spawn wineboot wine wineboot
  vm_wait 60 "Wine's services" vm_ended wineboot
  if [ -n "${VM_TIME_SHIFT:-}" ]; then
    VM_PRELOAD=$("$VM_WINE_TOOLS/build-timeshift.sh" "$VM_WORK/timeshift")
    export VM_TIME_SHIFT
  fi
}

# vm_wine_desktop_begin [DAY]: the desktop most scripts start with: vm_wine_begin in the
# artifacts folder (VM_ARTIFACTS, else a temporary one), the wall clock of the programs
# started on it at DAY (YYYY-MM-DD) 12:00, or the real clock without DAY.
vm_wine_desktop_begin() {
  if [ -n "${1:-}" ]; then
    VM_TIME_SHIFT=$(($(date -d "$1 12:00" +%s) - $(date +%s)))
  fi
  vm_wine_begin "${VM_ARTIFACTS:-}"
}

# vm_wine_app_start [PROGRAM [NAME]]: PROGRAM (the program under test, VM_PROGRAM) copied
# into a folder of its own, $VM_WORK/app, and started from there as a user who downloaded
# it would start it; the process NAME (app).
vm_wine_app_start() {
  local program=${1:-${VM_PROGRAM:?the program under test}} name=${2:-app}
  mkdir -p "$VM_WORK/app"
  cp "$program" "$VM_WORK/app/$(basename "$program")"
  vm_wine_spawn "$name" "$VM_WORK/app" "$(basename "$program")"
}

# vm_wine_at_scale DPI: the next desktop at a display scale of DPI dots per inch: the
# prefix of that scale (vm_wine_scaled_prefix), a screen with room for the window at
# twice the layout's size (VM_SCREEN, unless set) and a notification area as tall as a
# scaled taskbar gives its icons. Sets VM_DPI for vm_px.
vm_wine_at_scale() {
  VM_DPI=$1
  vm_wine_scaled_prefix "$VM_DPI"
  VM_SCREEN=${VM_SCREEN:-1600x1200x24}
  VM_TRAY_HEIGHT=$(vm_px 24)
  vm_log "display scale: $VM_DPI dpi"
}
# vm_px N: the layout's length N (96-dpi pixels) at VM_DPI, rounded half away from zero as
# the program does.
vm_px() { echo $((($1 * ${VM_DPI:-96} + 48) / 96)); }

# vm_artwork_of YYYY-MM-DD: the date's picture index and artwork number (probe artwork).
vm_artwork_of() {
  local ymd
  read -r -a ymd <<<"$(date -d "$1" '+%Y %-m %-d')"
  vm_wine_probe artwork "${ymd[@]}"
}

vm_tray_panel() {
  local ids
  ids=$(xdotool search --classname '^panel$' 2>/dev/null) || true
  vm_first "$ids"
}
vm_tray_panel_viewable() {
  local p
  p=$(vm_tray_panel) && [ -n "$p" ] && [ "$(vm_map_state "$p")" = IsViewable ]
}

vm_tray_up() { vm_tray_present && vm_tray_panel_viewable; }

# trayer with a panel of fixed width: Wine often leaves its icon unpainted when the panel
# resizes under it. openbox announces itself before it manages windows, so a panel that
# does not come up is started once more.
vm_start_fixed_tray() {
  local attempt
  for attempt in 1 2; do
    vm_spawn tray trayer --edge bottom --align right --widthtype pixel --width 100 --height "${VM_TRAY_HEIGHT:-24}" \
      --SetDockType true --SetPartialStrut true --transparent false --tint 0x303030
    if vm_until 5 vm_tray_up; then
      vm_log "ok: the notification area (trayer, try $attempt, $VM_WAITED_MS ms)"
      return 0
    fi
    vm_stop tray || true
  done
  vm_fail "trayer did not show its panel"
}

# vm_refusing_tray_start N: the stand-in notification area (VM_REFUSING_TRAY, see
# refusing_tray.cpp) in front of Wine's, refusing the first N adds, as a shell does that is
# not up yet at log-on; one line a request in $VM_WORK/stand_in.log.
vm_refusing_tray_start() {
  : "${VM_REFUSING_TRAY:?the stand-in notification area}"
  vm_wine_spawn stand_in "$VM_WORK" "$VM_REFUSING_TRAY" "$1"
  vm_wait 30 "the stand-in notification area" grep -q '^ready' "$VM_WORK/stand_in.log"
}

# vm_tray_icon: true when an icon is docked; sets ICON_X ICON_Y ICON_W ICON_H (screen).
# An icon is a socket of the panel that holds a shown window of Wine's; trayer keeps the
# sockets of icons removed a moment ago for a while, empty or one pixel wide.
vm_tray_icon() {
  local panel w plug
  panel=$(vm_tray_panel) || return 1
  [ -n "$panel" ] || return 1
  for w in $(xwininfo -id "$panel" -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
    vm_geometry "$w" || continue
    [ "$WIDTH" -gt 1 ] && [ "$HEIGHT" -gt 1 ] && [ "$(vm_map_state "$w")" = IsViewable ] || continue
    for plug in $(xwininfo -id "$w" -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
      if [ "$(vm_map_state "$plug")" = IsViewable ]; then
        ICON_X=$X ICON_Y=$Y ICON_W=$WIDTH ICON_H=$HEIGHT
        return 0
      fi
    done
  done
  return 1
}
vm_no_tray_icon() { ! vm_tray_icon; }

# vm_tray_icon_shows ICO: the docked icon's pixels equal the .ico's (found inside the
# socket, which is larger than the 16 x 16 picture).
vm_tray_icon_shows() {
  vm_tray_icon || return 1
  local shot
  shot=$(vm_shot tray-now) || return 1
  "${VM_XTOOL[@]}" find "$shot" "$1" "$ICON_X" "$ICON_Y" "$ICON_W" "$ICON_H" >/dev/null
}

# vm_wine_spawn NAME DIR PROGRAM [ARGS...]: a Windows program started from DIR.
vm_wine_spawn() {
  local name=$1 dir=$2
  shift 2
  if [ -n "${VM_PRELOAD:-}" ]; then
    vm_spawn "$name" env -C "$dir" LD_PRELOAD="$VM_PRELOAD" wine "$@"
  else
    vm_spawn "$name" env -C "$dir" wine "$@"
  fi
}

# vm_wine_probe ARGS...: runs probe.exe (see probe.cpp) and prints its answer.
vm_wine_probe() {
  if [ -n "${VM_PRELOAD:-}" ]; then
    LD_PRELOAD="$VM_PRELOAD" wine "$VM_PROBE" "$@" 2>/dev/null | tr -d '\r'
  else
    wine "$VM_PROBE" "$@" 2>/dev/null | tr -d '\r'
  fi
}

# vm_client TITLE: sets CX CY CW CH, CVIS (visible/hidden), CICON (iconic/normal) and
# CACTIVE (active/inactive) from Wine's
# own view of the window, which can differ from the X geometry under openbox.
# shellcheck disable=SC2034  # the caller reads them
vm_client() {
  local line
  line=$(vm_wine_probe client "$1") || return 1
  read -r CX CY CW CH CVIS CICON CACTIVE <<<"$line"
  [ -n "${CACTIVE:-}" ]
}
vm_window_open() { vm_client "$1" && [ "$CVIS" = visible ] && [ "$CICON" = normal ]; }
# vm_wine_control_point TITLE TEXT: prints "x y", the middle of the control of window TITLE
# whose text is TEXT (a button's caption), in its client area, as the probe reads the
# real window.
vm_wine_control_point() {
  local controls
  controls=$(vm_wine_probe controls "$1") || true
  awk -v want="$2" '
    { text = $0; for (i = 0; i < 6; i++) sub(/^[^ ]* /, "", text) }
    NF > 6 && text == want { point = ($2 + int($4 / 2)) " " ($3 + int($5 / 2)); n++ }
    END { if (n != 1) exit 1; print point }' <<<"$controls" ||
    vm_fail "not one control '$2' in $1: $controls"
}
vm_window_hidden() { vm_client "$1" && [ "$CVIS" = hidden ]; }
vm_window_minimised() { vm_client "$1" && [ "$CVIS" = visible ] && [ "$CICON" = iconic ]; }
vm_window_active() { vm_client "$1" && [ "$CACTIVE" = active ]; }
vm_window_inactive() { vm_client "$1" && [ "$CACTIVE" = inactive ]; }
# vm_focus_is TITLE "CLASS X Y TOP-LEVEL-CLASS": the keyboard focus, in the program's own
# thread, is on that control (probe focus).
vm_focus_is() { [ "$(vm_wine_probe focus "$1")" = "$2" ]; }

# vm_menu_rect: true when a popup menu of the program is open: an unmanaged window of its
# process class (VM_PROCESS_CLASS) with a menu's size; sets MENU_X MENU_Y MENU_W MENU_H.
vm_menu_rect() {
  local w
  for w in $(xdotool search --onlyvisible --classname "$(vm_exact_name "$VM_PROCESS_CLASS")" 2>/dev/null); do
    vm_geometry "$w" || continue
    if [ "$(xprop -id "$w" WM_NAME 2>/dev/null | grep -c '"')" -eq 0 ] &&
       [ "$WIDTH" -gt 20 ] && [ "$WIDTH" -lt 300 ] && [ "$HEIGHT" -gt 20 ] && [ "$HEIGHT" -lt 200 ]; then
      MENU_X=$X MENU_Y=$Y MENU_W=$WIDTH MENU_H=$HEIGHT
      return 0
    fi
  done
  return 1
}

# vm_open_menu: presses the docked icon with the left button and waits for the menu;
# presses again when the menu closed by itself (Wine does so now and then).
vm_open_menu() {
  local try
  for try in 1 2 3; do
    vm_wait 10 "an icon to press" vm_tray_icon
    xdotool mousemove --sync $((ICON_X + ICON_W / 2)) $((ICON_Y + ICON_H / 2)) click 1
    vm_until 5 vm_menu_rect && { vm_log "ok: the menu is open (try $try)"; return 0; }
  done
  vm_fail "the menu did not open"
}

vm_pixel() { "${VM_XTOOL[@]}" region-uniform "$1" "$2" "$3" 1 1; }
# vm_item_highlighted X Y: in a screenshot now, the item's pixel at X Y is not the menu's
# own colour beside it in the same row, just inside the menu's edge, where an item's
# highlight (three pixels in from the edge) never reaches. Judged within one shot, it
# holds however the item looked before, and not while the menu is still unpainted.
vm_item_highlighted() {
  local shot item plain
  shot=$(vm_shot menu-hover) || return 1
  item=$(vm_pixel "$shot" "$1" "$2") && plain=$(vm_pixel "$shot" $((MENU_X + 1)) "$2") || return 1
  HIGHLIGHT_SEEN="item $item, beside it $plain"
  [ "$item" != "$plain" ]
}

# vm_choose_in_menu first|last: moves onto the menu's first or last item, waits until it
# is highlighted (the tip of the icon can cover the menu for a moment) and clicks it. On
# every try the pointer comes into the item from the separator's row, after the menu is
# on the screen: a pointer already resting there (the menu opened under it, or the last
# try's move) makes no motion, and without one Wine never highlights the item. A try
# that sees no highlight closes the menu and opens it again; its last look is kept as
# menu-try-N.png.
vm_choose_in_menu() {
  local which=$1 try x y
  for try in 1 2 3; do
    vm_menu_rect || vm_open_menu
    x=$((MENU_X + 8))
    if [ "$which" = first ]; then y=$((MENU_Y + 10)); else y=$((MENU_Y + MENU_H - 10)); fi
    xdotool mousemove --sync "$((MENU_X + MENU_W / 2))" "$((MENU_Y + MENU_H / 2))"
    xdotool mousemove --sync "$((MENU_X + MENU_W / 2))" "$y"
    # Each look is a screenshot: on a busy machine a few seconds give only a few looks.
    HIGHLIGHT_SEEN=""
    if vm_until 6 vm_item_highlighted "$x" "$y" && vm_menu_rect; then
      xdotool click 1
      vm_log "ok: chose the $which item of the menu (try $try)"
      return 0
    fi
    cp "$VM_WORK/menu-hover.png" "$VM_WORK/menu-try-$try.png" 2>/dev/null || true
    vm_log "no highlight of the $which item at $x,$y (try $try; menu ${MENU_W}x$MENU_H at $MENU_X,$MENU_Y; ${HIGHLIGHT_SEEN:-no look})"
    if vm_menu_rect; then
      xdotool key Escape
      vm_until 3 vm_menu_closed || vm_click 5 5
      vm_until 5 vm_menu_closed || true
    fi
  done
  vm_fail "could not choose the $which item of the menu"
}
vm_menu_closed() { ! vm_menu_rect; }

# vm_align_window TITLE: the X window of a top-level window (XWIN), moved to where Wine has it, so
# that what X shows and where Wine takes the clicks agree (openbox may have placed it
# elsewhere).
vm_align_window() {
  local title=$1 wx wy ww rest w
  read -r wx wy ww rest <<<"$(vm_wine_probe window "$title")"
  # The owner window has the same title; it is the one of zero (for X: one pixel) size.
  XWIN=""
  for w in $(xdotool search --onlyvisible --name "$(vm_exact_name "$title")" 2>/dev/null); do
    vm_geometry "$w" && [ "$WIDTH" = "$ww" ] && XWIN=$w && break
  done
  [ -n "$XWIN" ] || return 1
  if [ "$X" != "$wx" ] || [ "$Y" != "$wy" ]; then
    xdotool windowmove --sync "$XWIN" "$wx" "$wy" >/dev/null 2>&1 || true
    vm_geometry "$XWIN" || return 1
    [ "$X" = "$wx" ] && [ "$Y" = "$wy" ] || return 1
  fi
  return 0
}

# vm_x_focus_on TITLE: X's input focus is on the top-level window TITLE (sets XWIN).
vm_x_focus_on() { vm_align_window "$1" && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$XWIN" ]; }
# vm_press TITLE KEY: KEY pressed in the window TITLE. Keys go where X has its input
# focus, which openbox does not always move to a window that Wine raised: the window is
# activated through the window manager (as a click on it would) when it lacks it.
vm_press() {
  if ! vm_x_focus_on "$1"; then
    xdotool windowactivate "$XWIN" 2>/dev/null || true
  fi
  vm_wait 10 "the X input focus on the window" vm_x_focus_on "$1"
  xdotool key "$2"
}

# vm_pictures_at: where each moon picture lies in the open window's client area (probe
# pictures: the real panel's place and the picture's in it), read once, kept in
# $VM_WORK/pictures.txt: the panel does not move, and a walk's frames are not slowed by a
# probe each.
declare -gA VM_PICTURE_AT=()
vm_pictures_at() {
  [ "${#VM_PICTURE_AT[@]}" = 0 ] || return 0
  local n x y
  vm_wine_probe pictures "$VM_TITLE" >"$VM_WORK/pictures.txt" || return 1
  while read -r n x y; do
    [ -n "$y" ] && VM_PICTURE_AT[$n]="$x $y"
  done <"$VM_WORK/pictures.txt"
  [ "${#VM_PICTURE_AT[@]}" -gt 0 ]
}

# vm_panel_shows_image N [SHOT]: the panel of the open window shows moon/ImageN.bmp (needs
# CX CY).
vm_panel_shows_image() {
  local n=$1 shot=${2:-} place
  vm_pictures_at || return 1
  [ -n "${VM_PICTURE_AT[$n]:-}" ] || vm_fail "no moon picture $n in the panel"
  read -r -a place <<<"${VM_PICTURE_AT[$n]}"
  [ -n "$shot" ] || shot=$(vm_shot panel-now)
  vm_region_equal "$shot" $((CX + place[0])) $((CY + place[1])) "$VM_ARTWORK/moon/Image$n.bmp" >/dev/null
}

# vm_wine_test_program PROGRAM NAME CASES: a test program of our own (GoogleTest), run on
# this desktop as NAME.exe from a folder of its own, 60 s at most; its output is shown, and
# the script fails unless it ended with 0 and all CASES cases passed.
vm_wine_test_program() {
  local program=$1 name=$2 cases=$3 rc=0 log="$VM_WORK/$2.log"
  mkdir -p "$VM_WORK/app"
  cp "$program" "$VM_WORK/app/$name.exe"
  env -C "$VM_WORK/app" timeout 60 wine "$name.exe" >"$log" 2>&1 || rc=$?
  tr -d '\r' <"$log"
  [ "$rc" = 0 ] || vm_fail "$name.exe ended with status $rc"
  grep -q "^\[  PASSED  \] $cases tests" <(tr -d '\r' <"$log") || vm_fail "not all $cases cases of $name.exe passed"
}

# vm_no_taskbar_entry CLASS: every window of the process class that the window manager
# manages tells taskbars to leave it out; prints the ones that do not. A window that goes
# away while the list is read is skipped.
vm_no_taskbar_entry() {
  local w bad=0 seen=0 list class rc
  list=$(xprop -root _NET_CLIENT_LIST) || return 1
  for w in $(sed 's/^[^#]*#//; s/,/ /g' <<<"$list"); do
    class=$(xprop -id "$w" WM_CLASS 2>/dev/null) || continue
    [[ $class == *"\"$1\""* ]] || continue
    rc=0
    vm_has_state "$w" _NET_WM_STATE_SKIP_TASKBAR 2>/dev/null || rc=$?
    [ "$rc" -ne 2 ] || continue
    seen=$((seen + 1))
    if [ "$rc" -ne 0 ]; then
      echo "$w"
      bad=1
    fi
  done
  [ "$seen" -gt 0 ] || { echo "no managed window of $1"; return 1; }
  return "$bad"
}
