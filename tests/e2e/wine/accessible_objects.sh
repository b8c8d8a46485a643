#!/usr/bin/env bash
# The Win32 accessible objects on real windows (accessible_test.cpp), on the Wine
# desktop: windows cannot be made without one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-desktop.sh"
: "${VM_ACCESSIBLE_TEST:?the test program}"
vm_wine_desktop_begin
vm_wine_test_program "$VM_ACCESSIBLE_TEST" accessible_test 3
vm_log "PASS"
