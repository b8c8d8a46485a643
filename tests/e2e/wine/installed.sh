#!/usr/bin/env bash
# The installer, as a user without administrator rights runs it: a silent per-user install
# with the logon entry; the program started from its Start-menu entry docks today's phase
# icon; Exit ends it; the uninstaller removes the program, the entries and the folder.
#   installed.sh SETUP.exe
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"
setup=${1:?the installer}

today=${VM_TODAY:-2026-09-27}
VM_TIME_SHIFT=$(($(date -d "$today 12:00" +%s) - $(date +%s)))
vm_wine_begin "${VM_ARTIFACTS:-}"
read -r year month day <<<"$(date -d "$today" '+%Y %-m %-d')"
read -r _ today_n <<<"$(vm_wine_probe artwork "$year" "$month" "$day")"

users=$WINEPREFIX/drive_c/users
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vellomira'
found() {  # found PATTERN: the first file under $users matching PATTERN
  local all
  all=$(find "$users" -path "$1" 2>/dev/null) || true
  vm_first "$all"
}
installed_exe() { found '*/AppData/Local/Programs/Vellomira/Vellomira.exe'; }
start_entry() { found '*/Start Menu/Programs/Vellomira.lnk'; }
reg_has() {
  local out
  out=$(wine reg query "$1" /v "$2" 2>/dev/null) || return 1
  [[ ${out//$'\r'/} == *"$2"* ]]
}
reg_key_exists() { wine reg query "$1" >/dev/null 2>&1; }

# Whatever happens, the prefix is left without the program: wineboot starts every logon
# entry, so one left behind would start the program in each later test's desktop.
vm_wine_cleanup() {
  wine reg delete "$run_key" /v Vellomira /f >/dev/null 2>&1 || true
  wine reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
  find "$users" \( -path '*/AppData/Local/Programs/Vellomira' -o -path '*/Start Menu/Programs/Vellomira.lnk' \) \
    -prune -exec rm -rf {} + 2>/dev/null || true
}
vm_wine_cleanup
[ -z "$(installed_exe)" ] || vm_fail "an earlier installation could not be removed"

mkdir -p "$VM_WORK/download"
cp "$setup" "$VM_WORK/download/setup.exe"
vm_wine_spawn setup "$VM_WORK/download" setup.exe /S /LOGON
vm_wait 60 "the installer to finish" vm_ended setup

exe=$(installed_exe)
[ -n "$exe" ] || vm_fail "no Vellomira.exe in the user's programs folder"
cmp -s "$exe" "$VM_PROGRAM" || vm_fail "the installed program is not the one built"
entry=$(start_entry)
[ -n "$entry" ] || vm_fail "no Start-menu entry"
reg_has "$run_key" Vellomira || vm_fail "no logon entry although /LOGON was given"
reg_has "$uninstall_key" UninstallString || vm_fail "no uninstall entry"
vm_log "ok: installed in ${exe#"$WINEPREFIX"/drive_c/}"

# Started as the Start menu starts it: through its entry.
vm_wine_spawn app "$VM_WORK" start /wait /unix "$entry"
vm_wait 30 "the icon docked" vm_tray_icon
vm_wait 15 "today's phase icon (TrayIcon$today_n)" vm_tray_icon_shows "$VM_ARTWORK/icons/TrayIcon$today_n.ico"
vm_wait 15 "the window hidden after the start-up animation" vm_window_hidden "Vellomira V1.5"
vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program ended" vm_ended app
vm_wait 10 "the icon gone" vm_no_tray_icon

folder=$(dirname "$exe")
vm_wine_spawn uninstall "$folder" Uninstall.exe /S
vm_wait 60 "the uninstaller to remove the folder" test ! -e "$folder"
vm_wait 10 "the Start-menu entry removed" test -z "$(start_entry)"
reg_has "$run_key" Vellomira && vm_fail "the logon entry is left behind"
reg_key_exists "$uninstall_key" && vm_fail "the uninstall entry is left behind"
vm_log "PASS"
