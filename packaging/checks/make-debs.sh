#!/usr/bin/env bash
# Makes the Debian packages of a build with CPack, as a release does, into OUT, and
# prints their sizes.
#   make-debs.sh BUILD_DIR OUT
set -euo pipefail
build=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out/cpack" >"$out/cpack.log" 2>&1 || {
  tail -30 "$out/cpack.log"
  echo "FAIL: cpack" >&2
  exit 1
}
mv "$out"/cpack/*.deb "$out"/
for deb in "$out"/*.deb; do
  dpkg-deb -x "$deb" "$out/root"
  printf '%s: %s bytes, installed %s KiB\n' "$(basename "$deb")" "$(stat -c %s "$deb")" \
    "$(dpkg-deb -f "$deb" Installed-Size)"
done
