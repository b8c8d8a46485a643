#!/usr/bin/env bash
# Builds the Linux program (the native preset) and starts it.
#   On a desktop (DISPLAY or WAYLAND_DISPLAY set): the program in your session; it lives
#   in the notification area, and its icon's menu opens the window.
#   Without a display: a private X server with a window manager and a tray host, where
#   the window is opened through the tray menu as a user would; a screenshot of it is
#   saved and its path printed, and everything started is stopped again.
#   VM_JOBS=N   parallel build jobs (default: the processors, at most 8). Logs: build/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/lib/phase.sh

jobs=${VM_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8
logs=$PWD/build/logs
mkdir -p "$logs"
if ! tools/install-deps.sh --check --run; then
  echo "run-linux: stopped before building: install the packages named above" >&2
  exit 2
fi
phase "configure (native)" "$logs/run-linux-configure.log" cmake --preset native
phase "build the program" "$logs/run-linux-build.log" \
  cmake --build --preset native -j "$jobs" --target vellomira e2e_expect
program=$PWD/build/native/vellomira

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi

export VM_PROGRAM=$program VM_EXPECT=$PWD/build/native/tests/e2e/qt/e2e_expect
. tests/e2e/qt/common.sh
vm_session_begin "$PWD/build/native/run-linux"
vm_start_xvfb 1024x768x24
vm_start_wm
vm_start_tray trayer
vm_expect "$(date +%F)"
vm_spawn app "$program"
vm_wait 20 "the icon in the notification area" vm_icon_docked
vm_wait 10 "the window minimised at start-up" vm_form_minimised
vm_wait 15 "the start-up walk to end" vm_form_hidden
vm_open_from_tray
vm_wait 10 "the window" vm_form_shown
vm_wait 10 "today's picture" vm_panel_shows window
# The window with its frame, cut from the screenshot by the frame's extents.
vm_form_origin
extents=$(xprop -id "$(vm_form_window)" _NET_FRAME_EXTENTS)
read -r l r t b < <(tr -dc '0-9 ,\n' <<<"$extents" | tr ',' ' ')
out="$VM_WORK/vellomira-window.png"
convert "$VM_WORK/window.png" -crop "$((570 + l + r))x$((364 + t + b))+$((FX - l))+$((FY - t))" +repage "$out"
echo "$out"
