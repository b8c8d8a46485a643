# The real notification-area hosts of the X11 desktops, each on a private session bus:
# xfce4-panel (its systray plugin speaks XEmbed and StatusNotifierItem both) under xfwm4,
# and lxqt-panel under openbox, with its statusnotifier plugin or its XEmbed tray plugin.
# Sourced after common.sh.

vm_bus_has() {
  local reply
  reply=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null) || return 1
  [[ $reply == *'boolean true'* ]]
}
vm_sni_watcher_up() { vm_bus_has org.kde.StatusNotifierWatcher; }

# vm_start_xfwm4: xfce's window manager, its settings from xfconf on the session bus.
vm_start_xfwm4() {
  vm_spawn wm xfwm4 --compositor=off --sm-client-disable
  vm_wait 15 "the window manager (xfwm4)" vm_wm_running
}

# vm_xfce_panel_config: one bottom panel of 24 px with the systray plugin alone, its
# icons 16 px.
vm_xfce_panel_config() {
  local dir="$HOME/.config/xfce4/xfconf/xfce-perchannel-xml"
  mkdir -p "$dir"
  cat >"$dir/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="24"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="icon-size" type="int" value="16"/>
      <property name="square-icons" type="bool" value="false"/>
    </property>
  </property>
</channel>
XML
}

# vm_start_xfce_panel: xfce4-panel; waits until its systray owns the XEmbed selection
# and the StatusNotifierWatcher name.
vm_start_xfce_panel() {
  [ -f "$HOME/.config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" ] || vm_xfce_panel_config
  vm_spawn tray xfce4-panel --disable-wm-check
  vm_wait 30 "xfce4-panel's tray selection" vm_tray_present
  vm_wait 30 "xfce4-panel's StatusNotifierWatcher" vm_sni_watcher_up
}

# vm_lxqt_panel_config [PLUGIN...]: one bottom panel with these plugins (statusnotifier
# alone by default).
vm_lxqt_panel_config() {
  local dir="$HOME/.config/lxqt" plugin list
  [ $# -gt 0 ] || set -- statusnotifier
  list=$(IFS=,; echo "$*")
  mkdir -p "$dir"
  sed "s/PLUGINS/$list/" >"$dir/panel.conf" <<'INI'
[General]
__userfile__=true
panels=panel1

[panel1]
alignment=-1
animation-duration=0
desktop=0
hidable=false
iconSize=16
lineCount=1
lockPanel=true
panelSize=24
plugins=PLUGINS
position=Bottom
width=100
width-percent=true
INI
  for plugin; do
    printf '\n[%s]\ntype=%s\n' "$plugin" "$plugin" >>"$dir/panel.conf"
  done
}

# vm_start_lxqt_panel: lxqt-panel; waits until its plugins serve: the tray selection
# owned, or the StatusNotifierWatcher name.
vm_start_lxqt_panel() {
  local conf="$HOME/.config/lxqt/panel.conf"
  [ -f "$conf" ] || vm_lxqt_panel_config
  vm_spawn tray lxqt-panel
  if grep -qx '\[tray\]' "$conf"; then
    vm_wait 30 "lxqt-panel's tray selection" vm_tray_present
  fi
  if grep -qx '\[statusnotifier\]' "$conf"; then
    vm_wait 30 "lxqt-panel's StatusNotifierWatcher" vm_sni_watcher_up
  fi
}

# vm_icon_at REF: sets IX IY where the picture REF lies in a fresh screenshot's bottom
# 40 rows (the panel); false when it is nowhere there.
vm_icon_at() {
  local shot
  shot=$(vm_shot "${2:-panel}")
  read -r IX IY < <("${VM_XTOOL[@]}" find "$shot" "$1" 0 728 1024 40) || return 1
}
# vm_sni_icon_at [SHOT]: the icon on the panel by the StatusNotifierItem route, as our
# 16-pixel image unchanged or as our 64-pixel image drawn at 16 by the host (a host that
# takes the largest image an item offers); sets IX IY.
vm_sni_icon_at() {
  local shot
  shot=$(vm_shot "${1:-panel}")
  local at
  if at=$("${VM_XTOOL[@]}" find "$shot" "$EXPECT/icon.png" 0 728 1024 40) ||
    at=$("${VM_XTOOL[@]}" find-near "$shot" "$EXPECT/icon-64.png" 16 2 0 728 1024 40); then
    read -r IX IY _ <<<"$at"
    return 0
  fi
  return 1
}

# vm_proxied_icon_at [SHOT]: the icon on the panel as lxqt-panel's tray plugin shows a
# docked window: what the window draws, cut to its opaque part and a 1-px margin, drawn
# at 16 px. Our window is larger than every image, so it draws the 64-px one; sets IX IY.
vm_proxied_icon_at() {
  local shot at
  shot=$(vm_shot "${1:-panel}")
  at=$("${VM_XTOOL[@]}" find-near "$shot" "$EXPECT/icon-64.png" 16 3 0 728 1024 40 1) || return 1
  read -r IX IY _ <<<"$at"
}

# vm_sni_service: the bus name of the item the watcher lists last (ours: the only one).
vm_sni_service() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:RegisteredStatusNotifierItems 2>/dev/null | awk '/string "/ {print $2}' | tr -d '"' |
    tail -1 | cut -d/ -f1
}
# vm_sni_property NAME: the item's property NAME as gdbus prints it.
vm_sni_property() {
  local service
  service=$(vm_sni_service)
  [ -n "$service" ] || return 1
  gdbus call --session -d "$service" -o /StatusNotifierItem \
    -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
# vm_sni_reads_right: the item's title, its menu on either press, and its tooltip: the tip,
# then the icon's longer text (whatever the program gives; logged).
vm_sni_reads_right() {
  local title is_menu tip
  title=$(vm_sni_property Title) || vm_fail "no Title of the item"
  [ "$title" = "(<'Vellomira'>,)" ] || vm_fail "the item's Title reads $title"
  is_menu=$(vm_sni_property ItemIsMenu) || vm_fail "no ItemIsMenu of the item"
  [ "$is_menu" = "(<true>,)" ] || vm_fail "the item's ItemIsMenu reads $is_menu"
  tip=$(vm_sni_property ToolTip) || vm_fail "no ToolTip of the item"
  [[ $tip == "(<('', [("* ]] || vm_fail "the tooltip has no pictures: ${tip:0:80}"
  [[ $tip =~ \],\ \'$VM_TITLE\',\ \'([^\']*)\'\)\>,\)$ ]] ||
    vm_fail "the tooltip's title is not '$VM_TITLE': ...${tip: -120}"
  vm_log "the item: Title Vellomira, ItemIsMenu, tooltip '$VM_TITLE' / '${BASH_REMATCH[1]}'"
}

# vm_watch_menus: records every dbusmenu call and reply on the bus in $VM_WORK/monitor.log.
vm_watch_menus() {
  vm_spawn monitor dbus-monitor --session "interface='com.canonical.dbusmenu'" "type='method_return'"
  vm_wait 10 "the bus monitor" grep -q . "$VM_WORK/monitor.log"
}
# True when a host fetched our layout as "Open", a separator, "Exit".
vm_host_read_menu() {
  local rows
  grep -q 'member=GetLayout' "$VM_WORK/monitor.log" || return 1
  rows=$(awk '/string "label"/ { getline; sub(/.*string "/, ""); sub(/".*/, ""); print }
              /string "type"/ { getline; if ($0 ~ /"separator"/) print "-" }' "$VM_WORK/monitor.log" |
    tail -3 | tr '\n' '|')
  [ "$rows" = 'Open|-|Exit|' ]
}

# vm_host_menu_window NAME: a visible window of the host named NAME (or of that class)
# above the panel.
vm_host_menu_window() {
  local w
  # GTK names its menu windows after the program; Qt leaves the name and sets the class.
  for w in $({
    xdotool search --onlyvisible --name "^$1\$"
    xdotool search --onlyvisible --classname "^$1\$"
  } 2>/dev/null | sort -u); do
    vm_geometry "$w" || continue
    if [ "$Y" -lt 700 ] && [ "$HEIGHT" -gt 20 ]; then
      echo "$w"
      return 0
    fi
  done
  return 1
}

# vm_host_menu_item NAME N: clicks row N (0 Open, 2 Exit) of the host's menu.
vm_host_menu_item() {
  local m
  m=$(vm_host_menu_window "$1") || vm_fail "no menu of the host"
  vm_geometry "$m"
  local y=$((Y + 4 + HEIGHT / 6))
  [ "$2" -eq 0 ] || y=$((Y + HEIGHT - 4 - HEIGHT / 6))
  vm_click $((X + WIDTH / 2)) "$y"
}

# vm_host_session HOST ROUTE: one session on a real host, as its script describes it.
# HOST: xfce (xfce4-panel under xfwm4) or lxqt (lxqt-panel under openbox); ROUTE: sni or
# xembed. xfce4-panel offers both: the program on the session bus takes SNI, off it
# XEmbed. lxqt-panel has one plugin for each: the statusnotifier plugin, or the tray
# plugin, which docks XEmbed icons in a window of its own, off screen, and shows what they
# draw there as a StatusNotifierItem of its own in the statusnotifier plugin beside it.
vm_host_session() {
  local host=$1 route=$2 today="2026-12-20" start_host menu_name wm off_bus=0 drawn=self
  local left_menu=program hide_x hide_y
  case $host/$route in
    xfce/sni) drawn=host left_menu=host ;;
    xfce/xembed) off_bus=1 ;;
    lxqt/sni) drawn=host; vm_lxqt_panel_config statusnotifier ;;
    lxqt/xembed) off_bus=1 drawn=host; vm_lxqt_panel_config statusnotifier tray ;;
    *) vm_fail "unknown host and route $host $route" ;;
  esac
  case $host in
    xfce) start_host=vm_start_xfce_panel menu_name=wrapper-2.0 wm=xfwm4 ;;
    lxqt) start_host=vm_start_lxqt_panel menu_name=lxqt-panel wm=openbox ;;
  esac
  vm_start_xvfb 1024x768x24
  vm_start_session_bus
  if [ "$wm" = xfwm4 ]; then vm_start_xfwm4; else vm_start_wm; fi
  "$start_host"
  vm_watch_menus
  vm_expect "$today"
  read -r hide_x hide_y < <(vm_control_point Button2)
  if [ "$off_bus" = 1 ]; then
    DBUS_SESSION_BUS_ADDRESS="disabled:" vm_app_start "$today 12:00:00"
  else
    vm_app_start "$today 12:00:00"
  fi

  # The route taken, and the icon in the panel: drawn by us in the slot the tray gives,
  # or by the panel from the image it was given or took from our docked window.
  on_route() {
    if [ "$route" = sni ]; then
      [ -z "$(vm_icon_window)" ] && vm_sni_icon_at "$1"
    elif [ "$drawn" = host ]; then
      vm_icon_docked && vm_proxied_icon_at "$1"
    else
      vm_icon_docked && vm_icon_shows "$1"
    fi
  }
  icon_point() {
    if [ "$drawn" = host ]; then
      if [ "$route" = sni ]; then vm_sni_icon_at; else vm_proxied_icon_at; fi
      PX=$((IX + 8))
      PY=$((IY + 8))
    else
      vm_geometry "$(vm_icon_window)"
      PX=$((X + WIDTH / 2))
      PY=$((Y + HEIGHT / 2))
    fi
  }
  no_window() {
    local w
    for w in $(vm_program_windows); do
      vm_fail "a window of the program is on screen: $(xwininfo -id "$w" | head -2 | tail -1)"
    done
  }
  vm_wait 20 "today's icon in the panel by the $route route" on_route 01-icon
  vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
  no_window
  [ "$route" != sni ] || vm_sni_reads_right

  # Left press: one menu. A panel that draws an item's menu on a left press as on a right
  # one (ItemIsMenu: xfce4-panel) shows its own; one that activates the item on a left
  # press whatever it says (lxqt-panel 1.2) gets the program's at the icon.
  icon_point
  vm_click "$PX" "$PY"
  if [ "$left_menu" = host ]; then
    vm_wait 5 "the panel's menu on a left press" vm_host_menu_window "$menu_name"
    vm_wait 5 "the panel read Open, a separator, Exit" vm_host_read_menu
    vm_menu_open && vm_fail "the program opened its own menu besides the panel's"
  else
    vm_wait 5 "the program's menu on a left press" vm_menu_open
    vm_host_menu_window "$menu_name" >/dev/null && vm_fail "the panel opened its menu besides the program's"
  fi
  vm_shot 02-left-menu >/dev/null
  xdotool key Escape
  vm_wait 5 "the menu closed" eval '! vm_menu_open && ! vm_host_menu_window "$menu_name" >/dev/null'
  # Away and back: a move onto the point the pointer is at already never ends its --sync.
  xdotool mousemove --sync 512 300

  # Right press: the menu, and Open from it.
  vm_click "$PX" "$PY" 3
  if [ "$route" = sni ]; then
    vm_wait 5 "the panel's menu on a right press" vm_host_menu_window "$menu_name"
    vm_wait 5 "the panel read Open, a separator, Exit" vm_host_read_menu
    vm_menu_open && vm_fail "the program opened its own menu besides the panel's"
    vm_shot 03-right-menu >/dev/null
    vm_host_menu_item "$menu_name" 0
  else
    vm_wait 5 "the program's menu on a right press" vm_menu_open
    vm_shot 03-right-menu >/dev/null
    vm_menu_item 0
  fi
  vm_wait 10 "the window open" vm_form_shown
  vm_wait 10 "today's moon picture in the panel" vm_panel_shows 04-open
  form=$(vm_form_window)
  skip_taskbar() { vm_has_state "$form" _NET_WM_STATE_SKIP_TASKBAR; }
  vm_wait 5 "the window off the taskbar" skip_taskbar
  if [ "$wm" = xfwm4 ]; then
    # xfwm4 follows the hints: neither minimise nor maximise (nor their buttons).
    actions=$(xprop -id "$form" _NET_WM_ALLOWED_ACTIONS)
    for a in MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
      grep -q "_NET_WM_ACTION_$a" <<<"$actions" && vm_fail "xfwm4 offers $a: $actions"
    done
  fi
  vm_form_origin
  vm_click $((FX + hide_x)) $((FY + hide_y))
  vm_wait 5 "the window hidden" vm_form_hidden

  # Five restarts of the panel: back every time, by the same route.
  for i in 1 2 3 4 5; do
    vm_stop tray
    vm_wait 10 "the icon gone with the panel ($i)" eval '! on_route gone-'"$i"
    "$start_host"
    vm_wait 20 "the icon back by the $route route after restart $i" on_route "05-restart-$i"
    no_window
  done

  # Exit from the menu: the program ends and the icon goes.
  icon_point
  if [ "$route" = sni ]; then
    vm_click "$PX" "$PY" 3
    vm_wait 5 "the panel's menu" vm_host_menu_window "$menu_name"
    vm_host_menu_item "$menu_name" 2
  else
    vm_click "$PX" "$PY"
    vm_wait 5 "the program's menu" vm_menu_open
    vm_menu_item 2
  fi
  vm_wait 10 "the program ended" vm_ended app
  vm_wait 10 "the icon gone" eval '! on_route 06-after-exit'
}
