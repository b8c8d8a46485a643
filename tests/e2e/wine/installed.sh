#!/usr/bin/env bash
# The installer, as a user without administrator rights runs it. First through its pages
# with the keyboard: the finish page's texts fit their controls, every page's branding line
# is the program's name and version, and Finish starts the program; the silent uninstall
# of the uninstall entry (QuietUninstallString) refuses while the program runs and says so
# with a non-zero exit code. Then a silent per-user install over it with the logon entry;
# the program started from its Start-menu entry docks today's phase icon; Exit ends it;
# the silent uninstall removes the program, the entries and the folder, and exits with 0,
# leaving nothing in the temporary folder, no Uninstall key and no Programs folder that the
# installation made.
#   installed.sh SETUP.exe
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"
setup=${1:?the installer}

today=${VM_TODAY:-2026-09-27}
vm_wine_desktop_begin "$today"
read -r _ today_n <<<"$(vm_artwork_of "$today")"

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
# entry, so one left behind would start the program in each later test's desktop. At exit
# before the server ends.
remove_installation() {
  wine reg delete "$run_key" /v Vellomira /f >/dev/null 2>&1 || true
  wine reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
  find "$users" \( -path '*/AppData/Local/Programs/Vellomira' -o -path '*/Start Menu/Programs/Vellomira.lnk' \) \
    -prune -exec rm -rf {} + 2>/dev/null || true
}
remove_installation
vm_on_exit remove_installation
# An empty Programs folder or Uninstall key is what an earlier uninstaller left: as on a
# fresh account, neither is there before the first installation.
rmdir "$users"/*/AppData/Local/Programs 2>/dev/null || true
uninstall_parent='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
[ -n "$(wine reg query "$uninstall_parent" /s 2>/dev/null | tr -d '\r' | grep -i 'REG_')" ] ||
  wine reg delete "$uninstall_parent" /f >/dev/null 2>&1 || true
[ -z "$(installed_exe)" ] || vm_fail "an earlier installation could not be removed"
# What the installation may add outside its folder, as it was before it.
leftovers() {
  echo "Programs: $(find "$users" -maxdepth 4 -path '*/AppData/Local/Programs' | wc -l)"
  echo "Uninstall key: $(reg_key_exists "$uninstall_parent" && echo yes || echo no)"
}
temp_files() { find "$users" -ipath '*/Temp/*' -type f 2>/dev/null | sort; }
leftovers >"$VM_WORK/before-install.txt"

mkdir -p "$VM_WORK/download"
cp "$setup" "$VM_WORK/download/setup.exe"

# ---- Through the pages, as a user clicks through them: Enter takes each page's default.
setup_title="Vellomira 1.5 Setup "  # the installer's caption, as it sets it
texts() { vm_wine_probe texts "$setup_title"; }
page_has() {
  local t
  t=$(texts) || return 1
  grep -qF -- "$1" <<<"$t"
}
setup_xwin() { vm_first "$(xdotool search --onlyvisible --name "$(vm_exact_name "$setup_title")" 2>/dev/null)"; }
x_focus_on_setup() { local w; w=$(setup_xwin) && [ -n "$w" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$w" ]; }
next_page() {  # BUTTON-TEXT: waits for the page, presses Enter
  vm_wait 30 "the page with \"$1\"" page_has "$1"
  x_focus_on_setup || xdotool windowactivate "$(setup_xwin)" 2>/dev/null || true
  vm_wait 10 "the X input focus on the installer" x_focus_on_setup
  local page
  page=$(texts)
  ! grep -q Nullsoft <<<"$page" || vm_fail "a page shows the tool's branding: $(grep Nullsoft <<<"$page")"
  grep -qE '^Static [0-9]+ [0-9]+ [0-9]+ [0-9]+ Vellomira 1\.5 *$' <<<"$page" ||
    vm_fail "no branding line \"Vellomira 1.5\" on the page of \"$1\""
  xdotool key Return
}
vm_wine_spawn setup "$VM_WORK/download" setup.exe
next_page "I &Agree"
next_page "&Next >"
next_page "&Install"
vm_wait 60 "the finish page" page_has "&Finish"
texts >"$VM_WORK/finish-page.txt"
vm_shot finish-page >/dev/null
# Class, width, height, the text's width on one line and its height wrapped at the width.
read -r _ box_w _ line_w _ < <(grep -F ' Start Vellomira now' "$VM_WORK/finish-page.txt") ||
  vm_fail "no check box \"Start Vellomira now\" on the finish page: $(cat "$VM_WORK/finish-page.txt")"
# The check box's text is on one line beside the box (13 pixels and a gap).
[ $((line_w + 20)) -le "$box_w" ] || vm_fail "the check box's text ($line_w px) does not fit its control ($box_w px)"
read -r _ text_w text_h _ wrapped_h _ < <(grep -F 'has been installed on your computer' "$VM_WORK/finish-page.txt") ||
  vm_fail "no text on the finish page"
[ "$wrapped_h" -le "$text_h" ] || vm_fail "the finish page's text needs $wrapped_h px, its control is $text_h px high"
vm_log "ok: the finish page's texts fit (check box $line_w of $box_w px, text $wrapped_h of $text_h px at $text_w px)"
next_page "&Finish"
vm_wait 60 "the installer to finish" vm_ended setup
vm_wait 30 "the program started by Finish docked" vm_tray_icon

# The uninstall entry's silent command, as package tools run it; prints its exit code.
quiet_uninstall() {
  local quiet exe rest rc=0
  quiet=$(wine reg query "$uninstall_key" /v QuietUninstallString 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *QuietUninstallString *REG_SZ *//p')
  [ -n "$quiet" ] || { echo "no QuietUninstallString"; return 0; }
  exe=${quiet#\"}; exe=${exe%%\"*}
  rest=${quiet#\"*\" }
  local -a args
  read -r -a args <<<"$rest"
  wine "$exe" "${args[@]}" >/dev/null 2>&1 || rc=$?
  echo "$rc"
}
rc=$(quiet_uninstall)
[ "$rc" != 0 ] || vm_fail "the silent uninstall exited with 0 while the program ran"
[ -n "$(installed_exe)" ] || vm_fail "the silent uninstall removed the running program"
reg_key_exists "$uninstall_key" || vm_fail "the refused uninstall removed the uninstall entry"
vm_log "ok: the silent uninstall refused while the program ran (exit code $rc)"
vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program started by Finish ended" vm_no_tray_icon

# ---- A silent install over it, with the logon entry.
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
vm_wait 15 "the window hidden after the start-up animation" vm_window_hidden "$VM_TITLE"
vm_open_menu
vm_choose_in_menu last
vm_wait 10 "the program ended" vm_ended app
vm_wait 10 "the icon gone" vm_no_tray_icon

folder=$(dirname "$exe")
temp_files >"$VM_WORK/temp-before.txt"
rc=$(quiet_uninstall)
[ "$rc" = 0 ] || vm_fail "the silent uninstall exited with $rc"
vm_wait 60 "the uninstaller to remove the folder" test ! -e "$folder"
temp_unchanged() { temp_files | cmp -s - "$VM_WORK/temp-before.txt"; }
vm_wait 10 "the temporary folder as before the uninstall" temp_unchanged
leftovers_as_before() { leftovers | cmp -s - "$VM_WORK/before-install.txt"; }
vm_wait 10 "no Programs folder or Uninstall key left that the installation made" leftovers_as_before
vm_wait 10 "the Start-menu entry removed" test -z "$(start_entry)"
reg_has "$run_key" Vellomira && vm_fail "the logon entry is left behind"
reg_key_exists "$uninstall_key" && vm_fail "the uninstall entry is left behind"
vm_log "PASS"
