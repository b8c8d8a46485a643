#!/usr/bin/env bash
# Builds and runs every suite: the native build (Linux program on Qt, all unit, scenario
# and end-to-end tests), the same suites under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the 32-bit Windows program with its suites and end-to-end tests under Wine.
# Run tools/install-deps.sh --all once before.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
step() { printf '\n=== %s ===\n' "$*"; }

step "native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

step "sanitizer build and tests"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

if grep -q '"win32"' CMakePresets.json; then
  step "Windows build and tests under Wine"
  cmake --preset win32 >/dev/null
  cmake --build --preset win32 -j "$jobs"   # also makes the zip and the installer
  tools/wine/make-prefix.sh                 # a 32-bit Wine prefix, once
  tools/wine/start-server.sh                # a warm wineserver with its stdio detached
  trap 'tools/wine/stop-server.sh || true' EXIT
  ctest --preset win32
fi
