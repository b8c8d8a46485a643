#!/usr/bin/env bash
# The round trip to the taskbar and back: a notification area that refuses every add for
# over a minute (the stand-in of refused_adds.sh) brings the hidden program within reach,
# minimised with a taskbar entry. The window restored from that entry is open as Open
# makes it: a date chosen walks there and the window stays. Then the area accepts the
# icon: the entry goes, the open window stays open.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"

today=${VM_TODAY:-2025-02-03}
vm_wine_desktop_begin "$today"
read -r year month _ <<<"$(date -d "$today" '+%Y %-m %-d')"

# Start-up makes three adds; the retries after 1, 3, 7, 15, 31 and 61 s are refused too
# (within reach at 61 s), the one after 91 s is let through.
refused=9
vm_refusing_tray_start "$refused"

vm_wine_app_start
vm_wait 30 "the window shown minimised during the start-up walk" vm_window_minimised "$VM_TITLE"
vm_wait 15 "the window hidden after the start-up walk" vm_window_hidden "$VM_TITLE"
# The minute is the program's, read on the stand-in's clock: from the first refused add
# after the start-up's last delete (a delete ends the retries) to the first refused add
# 60 s or more after it, the retry that ends the minute. Until that add the window stays
# hidden; after it, it comes within reach within 10 s (Wine, openbox and a look through
# the probe). The wait for the minute itself is a wait: the retries' timers run late on a
# busy machine, and VM_TIMEOUT_SCALE stretches it.
minute_ms() {
  tr -d '\r' <"$VM_WORK/stand_in.log" | awk '
    $2 == "delete" { first = "" }
    $2 == "add" && $3 == "refused" {
      if (first == "") first = $1
      else if ($1 - first >= 60000) { print $1 - first; exit }
    }'
}
early=""
minute_over() {
  # In this order: the stand-in logs an add before the program hears of its refusal.
  if vm_window_minimised "$VM_TITLE"; then
    MINUTE=$(minute_ms)
    [ -n "$MINUTE" ] || early=1
    return 0
  fi
  MINUTE=$(minute_ms)
  [ -n "$MINUTE" ]
}
vm_wait 75 "a minute of refused adds" minute_over
[ -z "$early" ] ||
  vm_fail "within reach before a minute of refused adds: $(tr -d '\r' <"$VM_WORK/stand_in.log" | awk '$2 == "add"' | tr '\n' ';')"
vm_log "ok: the window hidden through a minute of refused adds (the last one $MINUTE ms after the first)"
vm_wait 10 "the window within reach after the minute's last refused add" vm_window_minimised "$VM_TITLE"
if vm_until 5 vm_no_taskbar_entry "$VM_PROCESS_CLASS"; then
  vm_fail "within reach, yet no window of the program has a taskbar entry"
fi
vm_shot 01-within-reach >/dev/null

# Restored from its entry (the window manager's activation, which Wine hands on as a
# restore): open, as Open makes it.
form=""
for w in $(xdotool search --name "$(vm_exact_name "$VM_TITLE")" 2>/dev/null); do
  vm_geometry "$w" && [ "$WIDTH" -gt 100 ] && form=$w && break
done
[ -n "$form" ] || vm_fail "no X window of the form"
xdotool windowactivate "$form" 2>/dev/null || true
vm_wait 10 "the window restored from the taskbar" vm_window_open "$VM_TITLE"
vm_wait 5 "the window where Wine has it" vm_align_window "$VM_TITLE"
vm_client "$VM_TITLE"
# The 1st of the month: another picture than today's (the 3rd).
target_day=1
read -r _ target_n <<<"$(vm_wine_probe artwork "$year" "$month" "$target_day")"
read -r cell_x cell_y <<<"$(vm_wine_probe cell "$VM_TITLE" "$year" "$month" "$target_day")"
[ -n "$cell_y" ] || vm_fail "no day cell of $year-$month-$target_day in the calendar"
vm_click "$cell_x" "$cell_y"
vm_wait 15 "the walk to the 1st (Image$target_n)" vm_panel_shows_image "$target_n"
if vm_until 4 eval '! vm_window_open "$VM_TITLE"'; then
  vm_fail "the window restored from the taskbar left the screen after the walk"
fi
vm_shot 02-walked >/dev/null

# The area accepts the icon: the entry goes, the window stays open.
vm_wait 40 "the icon docked" vm_tray_icon
vm_wait 10 "no taskbar entry left" vm_no_taskbar_entry "$VM_PROCESS_CLASS"
vm_window_open "$VM_TITLE" || vm_fail "the open window went with the icon's return"
vm_shot 03-icon-back >/dev/null

vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program ended" vm_ended app
vm_log "PASS"
