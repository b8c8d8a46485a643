#!/usr/bin/env bash
# Installs everything the build, the tests and the end-to-end checks need on Debian 12.
# Safe to run again: apt-get skips what is already there.
#   tools/install-deps.sh            native build and tests
#   tools/install-deps.sh --run      what tools/run-linux.sh needs: the build, Qt, and the
#                                    private X desktop it shows the window on without a display
#   tools/install-deps.sh --all      also the Windows cross build, Wine, the desktops and the
#                                    desktop test tools
#   tools/install-deps.sh --check [--run|--qt|--all]
#                                    installs nothing: names every command (and file) that is
#                                    missing with its package; exit status 1 if one is
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/lib/phase.sh

base=(build-essential cmake ninja-build pkg-config git file
      libgtest-dev libgmock-dev googletest libbenchmark-dev shellcheck python3)
run=(qt6-base-dev libxcb1-dev libx11-dev libx11-xcb-dev libxcb-icccm4-dev qt6-wayland
     libwayland-dev plasma-wayland-protocols qt6-base-private-dev
     fonts-liberation xvfb openbox trayer xdotool x11-utils imagemagick
     python3 python3-numpy python3-pil)
qt=("${run[@]}" tint2 x11-apps xauth libfaketime dbus-daemon appstream strace
    lintian devscripts desktop-file-utils
    xfce4-panel xfwm4 lxqt-panel sway waybar grim
    gnome-shell gnome-shell-extension-appindicator dconf-service dconf-cli libgl1-mesa-dri
    xwayland fonts-cantarell at-spi2-core gnome-settings-daemon gnome-session-bin
    plasma-workspace plasma-desktop kwin-x11 kwin-wayland breeze breeze-icon-theme plasma-integration
    qml-module-org-kde-kitemmodels qml-module-qt-labs-platform fonts-noto-core qdbus-qt5
    python3-pyatspi)
win=(mingw-w64 g++-mingw-w64-i686-posix wine wine32 fonts-wine nsis zip)

# What the scripts and tests call, as "command-or-file package" (the check's list).
need_base=(cmake:cmake ctest:cmake cpack:cmake ninja:ninja-build g++:build-essential
           pkg-config:pkg-config git:git file:file dpkg-shlibdeps:dpkg-dev
           /usr/include/gtest/gtest.h:libgtest-dev /usr/include/gmock/gmock.h:libgmock-dev
           /usr/include/benchmark/benchmark.h:libbenchmark-dev
           shellcheck:shellcheck python3:python3)
need_run=(/usr/lib/x86_64-linux-gnu/cmake/Qt6/Qt6Config.cmake:qt6-base-dev
          /usr/include/X11/Xlib.h:libx11-dev /usr/include/xcb/xcb_icccm.h:libxcb-icccm4-dev
          /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so:qt6-wayland
          /usr/include/wayland-client.h:libwayland-dev wayland-scanner:libwayland-bin
          /usr/share/plasma-wayland-protocols/plasma-shell.xml:plasma-wayland-protocols
          /usr/include/x86_64-linux-gnu/qt6/QtGui/6.4.2/QtGui/qpa/qplatformnativeinterface.h:qt6-base-private-dev
          /usr/share/fonts/truetype/liberation:fonts-liberation
          Xvfb:xvfb openbox:openbox trayer:trayer xdotool:xdotool
          xprop:x11-utils xwininfo:x11-utils xdpyinfo:x11-utils import:imagemagick convert:imagemagick
          /usr/bin/python3:python3
          /usr/lib/python3/dist-packages/numpy:python3-numpy /usr/lib/python3/dist-packages/PIL:python3-pil)
need_qt=("${need_run[@]}" tint2:tint2 xauth:xauth
         /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1:libfaketime
         dbus-daemon:dbus-daemon appstreamcli:appstream strace:strace dpkg-deb:dpkg flock:util-linux setsid:util-linux
         lintian:lintian hardening-check:devscripts desktop-file-validate:desktop-file-utils
         xfce4-panel:xfce4-panel xfwm4:xfwm4 lxqt-panel:lxqt-panel dbus-monitor:dbus-bin dbus-send:dbus-bin
         sway:sway swaymsg:sway waybar:waybar grim:grim useradd:passwd runuser:util-linux
         gnome-shell:gnome-shell gsettings:libglib2.0-bin dconf:dconf-cli Xwayland:xwayland
         /usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com:gnome-shell-extension-appindicator
         plasmashell:plasma-workspace kwin_x11:kwin-x11 kwin_wayland:kwin-wayland xembedsniproxy:plasma-workspace
         kded5:kded5 qdbus:qdbus-qt5
         /usr/libexec/at-spi-bus-launcher:at-spi2-core /usr/lib/python3/dist-packages/pyatspi:python3-pyatspi)
need_win=(i686-w64-mingw32-g++-posix:g++-mingw-w64-i686-posix i686-w64-mingw32-gcc-posix:gcc-mingw-w64-i686-posix
          wine:wine wineserver:wine wineboot:wine winepath:wine /usr/lib/wine/wine:wine32
          /usr/share/wine/fonts/tahoma.ttf:fonts-wine makensis:nsis zip:zip)

# check LIST...: prints each missing command or file with its package; false if any.
check() {
  local entry what pkg missing=0
  for entry in "$@"; do
    what=${entry%%:*} pkg=${entry#*:}
    if [[ $what == /* ]]; then
      [ -e "$what" ] && continue
    else
      command -v "$what" >/dev/null 2>&1 && continue
    fi
    printf 'missing: %s (Debian package %s)\n' "$what" "$pkg" >&2
    missing=1
  done
  return "$missing"
}

if [ "${1:-}" = "--check" ]; then
  case ${2:-} in
    --all) list=("${need_base[@]}" "${need_qt[@]}" "${need_win[@]}") ;;
    --qt) list=("${need_base[@]}" "${need_qt[@]}") ;;
    --run) list=("${need_base[@]}" "${need_run[@]}") ;;
    *) list=("${need_base[@]}") ;;
  esac
  if ! check "${list[@]}"; then
    echo "Install them with: tools/install-deps.sh ${2:---all}" >&2
    exit 1
  fi
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
log_dir=${VM_LOG_DIR:-build/logs}
mkdir -p "$log_dir"

pkgs=("${base[@]}")
if [ "${1:-}" = "--run" ]; then
  pkgs+=("${run[@]}")
elif [ "${1:-}" = "--all" ]; then
  pkgs+=("${qt[@]}" "${win[@]}")
  arches=$(dpkg --print-foreign-architectures)
  if ! grep -qx i386 <<<"$arches"; then
    $SUDO dpkg --add-architecture i386
  fi
fi

t0=$(phase_now_ms)
phase "apt-get update" "$log_dir/apt-update.log" $SUDO apt-get update
phase "install ${#pkgs[@]} packages and their dependencies" "$log_dir/apt-install.log" \
  $SUDO apt-get install -y --no-install-recommends "${pkgs[@]}"
case ${1:-} in
  --all) check "${need_base[@]}" "${need_qt[@]}" "${need_win[@]}" ;;
  --run) check "${need_base[@]}" "${need_run[@]}" ;;
  *) check "${need_base[@]}" ;;
esac
echo "install-deps: done in $(phase_secs $(($(phase_now_ms) - t0))) s"
