#!/usr/bin/env bash
# Builds the clock-shift library (timeshift.c) for both word sizes:
#   OUT/lib/x86_64-linux-gnu/vm-timeshift.so and OUT/lib/i386-linux-gnu/vm-timeshift.so
# and prints the LD_PRELOAD value that picks the right one in each process ($LIB).
set -euo pipefail
out=${1:?output directory}
src=$(cd "$(dirname "$0")" && pwd)/timeshift.c
mkdir -p "$out/lib/x86_64-linux-gnu" "$out/lib/i386-linux-gnu"
gcc -O2 -shared -fPIC -fno-builtin -o "$out/lib/x86_64-linux-gnu/vm-timeshift.so" "$src"
gcc -m32 -O2 -shared -fPIC -fno-builtin -nostdlib -o "$out/lib/i386-linux-gnu/vm-timeshift.so" "$src"
printf '%s\n' "$out/\$LIB/vm-timeshift.so"
