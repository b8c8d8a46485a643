#!/usr/bin/env bash
# The Win32 day change and session claim on real windows (session_test.cpp), on the Wine
# desktop: windows cannot be made without one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"
: "${VM_SESSION_TEST:?the test program}"
vm_wine_begin "${VM_ARTIFACTS:-}"
mkdir -p "$VM_WORK/app"
cp "$VM_SESSION_TEST" "$VM_WORK/app/session_test.exe"
rc=0
env -C "$VM_WORK/app" timeout 60 wine session_test.exe >"$VM_WORK/session_test.log" 2>&1 || rc=$?
tr -d '\r' <"$VM_WORK/session_test.log"
[ "$rc" = 0 ] || vm_fail "session_test.exe ended with status $rc"
grep -q '^\[  PASSED  \] 2 tests' <(tr -d '\r' <"$VM_WORK/session_test.log") || vm_fail "not both cases passed"
vm_log "PASS"
