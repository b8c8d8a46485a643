#!/usr/bin/env bash
# The Win32 day change and session claim on real windows (session_test.cpp), on the Wine
# desktop: windows cannot be made without one.
# waits: 200 (the desktop's start 125 s (Xvfb, openbox, trayer, Wine's services) and 30 s
# at cleanup (wine-desktop.sh); the script's own: 60 s for the test program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"
: "${VM_SESSION_TEST:?the test program}"
vm_wine_desktop_begin
vm_wine_test_program "$VM_SESSION_TEST" session_test 2
vm_log "PASS"
