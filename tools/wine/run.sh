#!/usr/bin/env bash
# Runs a Windows program under Wine in the test prefix: the emulator of the cross build
# (CMAKE_CROSSCOMPILING_EMULATOR) and of the end-to-end tests.
#   tools/wine/run.sh PROGRAM.exe [ARGS...]
# Makes the prefix on first use and keeps one persistent wineserver for it, started with
# stdio detached: a wineserver started by the first test would otherwise hold the test
# runner's output pipe open after the test has ended.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${VM_WINEPREFIX:-$HOME/.cache/vellomira/wine32}
export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

"$here/make-prefix.sh" "$WINEPREFIX"
"$here/start-server.sh"
exec wine "$@"
