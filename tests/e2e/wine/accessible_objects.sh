#!/usr/bin/env bash
# The Win32 accessible objects on real windows (accessible_test.cpp), on the Wine
# desktop: windows cannot be made without one.
# waits: 200 (the desktop's start 125 s (Xvfb, openbox, trayer, Wine's services) and 30 s
# at cleanup (wine-desktop.sh); the script's own: 60 s for the test program).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"
: "${VM_ACCESSIBLE_TEST:?the test program}"
vm_wine_desktop_begin
vm_wine_test_program "$VM_ACCESSIBLE_TEST" accessible_test 3
vm_log "PASS"
