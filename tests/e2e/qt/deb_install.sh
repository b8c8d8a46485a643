#!/usr/bin/env bash
# The Debian packages as a user gets them: CPack builds them from this build; they are
# installed with dpkg (as root, when the package is not installed on this machine yet,
# and purged again afterwards, leaving the machine as it was: no file of theirs, the
# autostart conffile included, and no trace in dpkg's status) or else unpacked; then the
# start-up check runs against the packaged binary.
#   deb_install.sh BUILD_DIR
# waits: 240 (the desktop's start, the script's own waits each at its limit, 5 s a process
# at cleanup).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
work=${VM_ARTIFACTS:-$(mktemp -d /tmp/vm-deb.XXXXXX)}
rm -rf "$work"
mkdir -p "$work/debs"
log() { printf '[%s] %s\n' "$(date +%T.%3N)" "$*" >&2; }
# For its exit steps only: the desktop is startup.sh's.
. "$here/../lib/desktop.sh"
fail() { log "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/debs" >"$work/cpack.log" 2>&1 || {
  tail -20 "$work/cpack.log"
  fail "cpack"
}
program=$(ls "$work"/debs/vellomira_*.deb)
autostart=$(ls "$work"/debs/vellomira-autostart_*.deb)
log "packages: $(basename "$program") $(basename "$autostart")"

# What of the packages is on this machine: each path they hold, and dpkg's word on each
# package ("not-installed" after a purge is as good as never known).
machine_state() {
  local p
  for p in $( (dpkg-deb -c "$program"; dpkg-deb -c "$autostart") | awk '{print substr($6, 2)}' | sort -u); do
    [ -e "$p" ] || [ -L "$p" ] && echo "present $p" || echo "absent $p"
  done
  for p in vellomira vellomira-autostart; do
    local status
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null) || status=not-installed
    echo "$p ${status:-not-installed}"
  done
}

installed=0
if [ "$(id -u)" -eq 0 ] && ! dpkg -s vellomira >/dev/null 2>&1 && [ ! -e /usr/bin/vellomira ]; then
  # What an earlier "dpkg -r" left (the autostart conffile, the package in state
  # config-files) goes first, so that the comparison starts from a clean machine.
  for p in vellomira-autostart vellomira; do
    if [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = config-files ]; then
      log "purging what an earlier removal of $p left"
      dpkg --purge "$p" >>"$work/purge-before.log" 2>&1 || fail "dpkg --purge $p (left by an earlier removal)"
    fi
  done
  machine_state >"$work/before.state"
  # Whatever happens after the installation, the packages go again.
  purge_packages() { dpkg --purge vellomira-autostart vellomira >"$work/purge.log" 2>&1; }
  vm_on_exit purge_packages
  # dpkg refuses when a dependency is missing: the packages must install as they are.
  dpkg -i "$program" "$autostart" >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    fail "dpkg -i"
  }
  installed=1
  root=""
  log "installed with dpkg"
else
  root="$work/root"
  dpkg-deb -x "$program" "$root"
  dpkg-deb -x "$autostart" "$root"
  # Every dependency must be satisfiable here as on a fresh system with them installed.
  deps=$(dpkg-deb -f "$program" Depends | tr ',' '\n' | sed 's/[ (].*//; s/^ *//' | grep .)
  for d in $deps; do
    dpkg -s "$d" >/dev/null 2>&1 || fail "dependency $d is not installed"
  done
  log "unpacked into $root (not installing: not root, or a vellomira is installed already)"
fi

for f in /usr/bin/vellomira /usr/share/applications/org.vellomira.Vellomira.desktop /usr/share/metainfo/org.vellomira.Vellomira.metainfo.xml \
  /usr/share/icons/hicolor/16x16/apps/vellomira.png /usr/share/icons/hicolor/32x32/apps/vellomira.png \
  /usr/share/icons/hicolor/256x256/apps/vellomira.png /etc/xdg/autostart/org.vellomira.Vellomira.desktop; do
  [ -e "$root$f" ] || fail "the packages do not install $f"
done
exec_line=$(grep '^Exec=' "$root/usr/share/applications/org.vellomira.Vellomira.desktop" | cut -d= -f2)
[ "$exec_line" = vellomira ] || fail "the desktop entry starts '$exec_line'"
# Left behind as a conffile once the program is gone, the autostart entry starts nothing.
try_exec=$(sed -n 's/^TryExec=//p' "$root/etc/xdg/autostart/org.vellomira.Vellomira.desktop")
[ "$try_exec" = /usr/bin/vellomira ] || fail "the autostart entry's TryExec is '$try_exec'"

VM_PROGRAM="$root/usr/bin/vellomira" VM_ARTIFACTS="$work/startup" bash "$here/startup.sh" trayer
if [ "$installed" -eq 1 ]; then
  log "the installed program started and docked"
  # Purged here instead, where a failure fails the test.
  vm_exit_drop purge_packages
  purge_packages || {
    cat "$work/purge.log"
    fail "dpkg --purge"
  }
  machine_state >"$work/after.state"
  diff "$work/before.state" "$work/after.state" >"$work/state.diff" ||
    fail "the machine is not as before the packages: $(cat "$work/state.diff")"
  log "purged: the machine is as before"
fi
log "pass"
