#!/usr/bin/env bash
# Installs everything the build, the tests and the end-to-end checks need on Debian 12.
# Safe to run again: apt-get skips what is already there.
#   tools/install-deps.sh          native build and tests
#   tools/install-deps.sh --all    also the Windows cross build, Wine, Qt and the desktop test tools
set -euo pipefail

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

base=(build-essential cmake ninja-build pkg-config git
      libgtest-dev libgmock-dev googletest libbenchmark-dev)
qt=(qt6-base-dev libxcb1-dev libx11-dev libx11-xcb-dev libxcb-icccm4-dev
    fonts-liberation xvfb openbox trayer tint2 xdotool x11-utils x11-apps imagemagick
    libfaketime dbus-x11 python3 python3-numpy python3-pil appstream
    lintian devscripts desktop-file-utils file
    qt6-wayland sway waybar grim)
win=(mingw-w64 g++-mingw-w64-i686-posix wine wine32 fonts-wine nsis zip)

pkgs=("${base[@]}")
if [ "${1:-}" = "--all" ]; then
  pkgs+=("${qt[@]}" "${win[@]}")
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
fi

$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${pkgs[@]}" >/dev/null
