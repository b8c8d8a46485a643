#!/usr/bin/env bash
# Starts a persistent wineserver for the test prefix and Wine's own service processes,
# all detached from the caller's stdio and session, unless they run already. The first
# Wine process of a session starts those services, and they inherit its stdio: started
# by a test, they would hold the test runner's output pipe open after the test ended.
set -euo pipefail

export WINEPREFIX=${VM_WINEPREFIX:-${WINEPREFIX:-$HOME/.cache/vellomira/wine32}}
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

# A second persistent server for the same prefix finds the first and exits at once.
setsid wineserver -p </dev/null >/dev/null 2>&1 || true
# Quick when the services run already; starts them otherwise.
setsid wine wineboot </dev/null >/dev/null 2>&1 || true
