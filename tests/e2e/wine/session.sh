#!/usr/bin/env bash
# The Win32 day change and session claim on real windows (session_test.cpp), on the Wine
# desktop: windows cannot be made without one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"
: "${VM_SESSION_TEST:?the test program}"
vm_wine_desktop_begin
vm_wine_test_program "$VM_SESSION_TEST" session_test 2
vm_log "PASS"
