#!/usr/bin/env bash
# The Win32 accessible objects on real windows (accessible_test.cpp), on the Wine
# desktop: windows cannot be made without one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"
: "${VM_ACCESSIBLE_TEST:?the test program}"
vm_wine_begin "${VM_ARTIFACTS:-}"
mkdir -p "$VM_WORK/app"
cp "$VM_ACCESSIBLE_TEST" "$VM_WORK/app/accessible_test.exe"
rc=0
env -C "$VM_WORK/app" timeout 60 wine accessible_test.exe >"$VM_WORK/accessible_test.log" 2>&1 || rc=$?
tr -d '\r' <"$VM_WORK/accessible_test.log"
[ "$rc" = 0 ] || vm_fail "accessible_test.exe ended with status $rc"
grep -q '^\[  PASSED  \] 3 tests' <(tr -d '\r' <"$VM_WORK/accessible_test.log") || vm_fail "not all three cases passed"
vm_log "PASS"
