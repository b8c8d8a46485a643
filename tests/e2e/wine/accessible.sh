#!/usr/bin/env bash
# The Windows program as a screen reader reads it under Wine (probe accessible: MSAA from
# the window's client area down), on a day at noon.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"

title="Vellomira V1.5"
today=${VM_TODAY:-2026-12-21}
VM_TIME_SHIFT=$(($(date -d "$today 12:00" +%s) - $(date +%s)))
vm_wine_begin "${VM_ARTIFACTS:-}"

mkdir -p "$VM_WORK/app"
cp "$VM_PROGRAM" "$VM_WORK/app/Vellomira.exe"
vm_wine_spawn app "$VM_WORK/app" Vellomira.exe

vm_wait 30 "the icon docked" vm_tray_icon
vm_wait 15 "the window hidden after the start-up animation" vm_window_hidden "$title"
vm_open_menu
vm_choose_in_menu first
vm_wait 10 "the window open" vm_window_open "$title"
sleep 2
time vm_wine_probe accessible "$title" | tee "$VM_WORK/tree.txt"
