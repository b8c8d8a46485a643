#!/usr/bin/env bash
# The round trip to the taskbar and back: a notification area that refuses every add for
# over a minute (the stand-in of refused_adds.sh) brings the hidden program within reach,
# minimised with a taskbar entry. The window restored from that entry is open as Open
# makes it: a date chosen walks there and the window stays. Then the area accepts the
# icon: the entry goes, the open window stays open.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"
: "${VM_REFUSING_TRAY:?the stand-in notification area}"

title="Vellomira V1.5"
today=${VM_TODAY:-2025-02-03}
VM_TIME_SHIFT=$(($(date -d "$today 12:00" +%s) - $(date +%s)))
vm_wine_begin "${VM_ARTIFACTS:-}"
read -r year month _ <<<"$(date -d "$today" '+%Y %-m %-d')"

# Start-up makes three adds; the retries after 1, 3, 7, 15, 31 and 61 s are refused too
# (within reach at 61 s), the one after 91 s is let through.
refused=9
vm_wine_spawn stand_in "$VM_WORK" "$VM_REFUSING_TRAY" "$refused"
log="$VM_WORK/stand_in.log"
stand_in_ready() { grep -q '^ready' "$log"; }
vm_wait 30 "the stand-in notification area" stand_in_ready

mkdir -p "$VM_WORK/app"
cp "$VM_PROGRAM" "$VM_WORK/app/Vellomira.exe"
vm_wine_spawn app "$VM_WORK/app" Vellomira.exe
vm_wait 30 "the window shown minimised during the start-up walk" vm_window_minimised "$title"
vm_wait 15 "the window hidden after the start-up walk" vm_window_hidden "$title"
vm_wait 75 "the window within reach after a minute without an icon" vm_window_minimised "$title"
if vm_until 5 vm_no_taskbar_entry "$VM_PROCESS_CLASS"; then
  vm_fail "within reach, yet no window of the program has a taskbar entry"
fi
vm_shot 01-within-reach >/dev/null

# Restored from its entry (the window manager's activation, which Wine hands on as a
# restore): open, as Open makes it.
form=""
for w in $(xdotool search --name "^$title\$" 2>/dev/null); do
  vm_geometry "$w" && [ "$WIDTH" -gt 100 ] && form=$w && break
done
[ -n "$form" ] || vm_fail "no X window of the form"
xdotool windowactivate "$form" 2>/dev/null || true
vm_wait 10 "the window restored from the taskbar" vm_window_open "$title"
vm_wait 5 "the window where Wine has it" vm_align_window "$title"
vm_client "$title"
# The 1st of the month: another picture than today's (the 3rd).
target_day=1
read -r _ target_n <<<"$(vm_wine_probe artwork "$year" "$month" "$target_day")"
read -r cell_x cell_y <<<"$(vm_wine_probe cell "$title" "$year" "$month" "$target_day")"
[ -n "$cell_y" ] || vm_fail "no day cell of $year-$month-$target_day in the calendar"
vm_click "$cell_x" "$cell_y"
vm_wait 15 "the walk to the 1st (Image$target_n)" vm_panel_shows "$target_n"
if vm_until 4 eval '! vm_window_open "$title"'; then
  vm_fail "the window restored from the taskbar left the screen after the walk"
fi
vm_shot 02-walked >/dev/null

# The area accepts the icon: the entry goes, the window stays open.
vm_wait 40 "the icon docked" vm_tray_icon
vm_wait 10 "no taskbar entry left" vm_no_taskbar_entry "$VM_PROCESS_CLASS"
vm_window_open "$title" || vm_fail "the open window went with the icon's return"
vm_shot 03-icon-back >/dev/null

vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program ended" vm_ended app
vm_log "PASS"
