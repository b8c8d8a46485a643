#!/usr/bin/env bash
# The program's window and tray code on the real backend makes 10,000 tray updates;
# its GDI and USER objects must not grow (tray_resources.cpp).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"
vm_wine_begin "${VM_ARTIFACTS:-}"
mkdir -p "$VM_WORK/app"
cp "$VM_RESOURCES" "$VM_WORK/app/resources.exe"
vm_wine_spawn check "$VM_WORK/app" resources.exe
vm_wait 150 "the 10,000 tray updates" vm_ended check
cat "$VM_WORK/check.log"
grep -q '^icon changes:' "$VM_WORK/check.log" || vm_fail "the check printed no figures"
if grep -q '^FAIL' "$VM_WORK/check.log"; then
  vm_fail "objects grew"
fi
vm_log "PASS"
