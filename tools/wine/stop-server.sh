#!/usr/bin/env bash
# Ends the persistent wineserver of the test prefix and every Wine process it serves
# (start-server.sh and the test runs leave it running, so that each test starts fast).
set -euo pipefail
export WINEPREFIX=${VM_WINEPREFIX:-${WINEPREFIX:-$HOME/.cache/vellomira/wine32}}
[ -d "$WINEPREFIX" ] || exit 0
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
