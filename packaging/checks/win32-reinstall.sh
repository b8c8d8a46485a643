#!/usr/bin/env bash
# The installer twice, as a user who changes their mind: with the logon entry, then
# without it; the entry must follow the second choice. The uninstall entry names the
# publisher, the homepage and a size. The uninstaller then removes everything.
#   win32-reinstall.sh tools/wine/run.sh SETUP.exe WORK
set -euo pipefail
run=$1 setup=$2 work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vellomira'
wine_() { env -u DISPLAY timeout 60 "$run" "$@"; }
reg_value() { wine_ reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
cleanup() {
  wine_ reg delete "$run_key" /v Vellomira /f >/dev/null 2>&1 || true
  wine_ reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
  local dir
  dir=$(wine_ winepath -u 'C:\users' 2>/dev/null | tr -d '\r') || return 0
  find "$dir" \( -path '*/AppData/Local/Programs/Vellomira' -o -path '*/Start Menu/Programs/Vellomira.lnk' \) \
    -prune -exec rm -rf {} + 2>/dev/null || true
}
trap cleanup EXIT
cleanup
cp "$setup" "$work/setup.exe"

wine_ "$work/setup.exe" /S /LOGON || fail "the installer with /LOGON failed"
[ -n "$(reg_value "$run_key" Vellomira)" ] || fail "no logon entry after an installation with /LOGON"
echo "installed with /LOGON: logon entry $(reg_value "$run_key" Vellomira)"

wine_ "$work/setup.exe" /S || fail "the second installer failed"
[ -z "$(reg_value "$run_key" Vellomira)" ] || fail "the logon entry stayed although it was not chosen again"
echo "installed again without /LOGON: no logon entry"

publisher=$(reg_value "$uninstall_key" Publisher)
homepage=$(reg_value "$uninstall_key" URLInfoAbout)
size=$(reg_value "$uninstall_key" EstimatedSize)
[ "$publisher" = "The Vellomira developers" ] || fail "Publisher is '$publisher'"
[ -n "$homepage" ] || fail "no URLInfoAbout"
[[ $size =~ ^0x[0-9a-fA-F]+$ ]] && [ $((size)) -gt 0 ] || fail "EstimatedSize is '$size'"
exe_kib=$(( ($(stat -c %s "$work/setup.exe") + 1023) / 1024 ))
echo "uninstall entry: Publisher $publisher, URLInfoAbout $homepage, EstimatedSize $((size)) KiB (installer $exe_kib KiB)"

uninstaller=$(reg_value "$uninstall_key" QuietUninstallString)
[ -n "$uninstaller" ] || fail "no QuietUninstallString"
dir=$(reg_value "$uninstall_key" InstallLocation)
wine_ "$(wine_ winepath -u "$dir" | tr -d '\r')/Uninstall.exe" /S || fail "the uninstaller failed"
# The uninstaller runs on from a copy of itself: wait for its work to be done.
for _ in $(seq 60); do
  wine_ reg query "$uninstall_key" >/dev/null 2>&1 || { echo "uninstalled"; exit 0; }
  sleep 0.5
done
fail "the uninstall entry is still there 30 s after the uninstaller started"
