#!/usr/bin/env bash
# Makes the 32-bit Wine prefix that the Windows program's tests run in, once; running it
# again on a finished prefix does nothing.
#   tools/wine/make-prefix.sh [PREFIX]      (default: $VM_WINEPREFIX or ~/.cache/vellomira/wine32)
# The prefix gets the fonts that Debian's Wine does not load by itself (or captions and
# message boxes fall back to other glyphs) and the X11 driver setting Decorated=N, so that
# Wine draws the captions itself and hiding a window under openbox takes milliseconds.
set -euo pipefail

prefix=${1:-${VM_WINEPREFIX:-$HOME/.cache/vellomira/wine32}}
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="

[ -f "$prefix/.vellomira-ready" ] && exit 0
mkdir -p "$(dirname "$prefix")"

# One maker at a time: parallel test runs may all find the prefix missing.
exec 9>"$prefix.lock"
flock 9
[ -f "$prefix/.vellomira-ready" ] && exit 0
rm -rf "$prefix"

# Without a display wineboot opens no windows; stdio detached so that no caller's pipe
# stays open behind the wineserver that it starts.
env -u DISPLAY wineboot --init </dev/null >/dev/null 2>&1
wineserver -w

fonts=$prefix/drive_c/windows/Fonts
mkdir -p "$fonts"
for f in tahoma.ttf tahomabd.ttf marlett.ttf sserife.fon; do
  if [ -f "/usr/share/wine/fonts/$f" ]; then
    cp "/usr/share/wine/fonts/$f" "$fonts/"
  else
    echo "make-prefix: /usr/share/wine/fonts/$f is missing (Debian package fonts-wine)" >&2
    exit 1
  fi
done

env -u DISPLAY wine regedit /S "$(winepath -w "$here/decorated.reg" 2>/dev/null || echo "$here/decorated.reg")" \
  </dev/null >/dev/null 2>&1
wineserver -w

touch "$prefix/.vellomira-ready"
echo "make-prefix: $prefix ready ($(du -sh "$prefix" | cut -f1))"
