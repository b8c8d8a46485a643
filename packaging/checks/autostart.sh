#!/usr/bin/env bash
# The autostart entry lands where a session reads it (XDG Autostart: the directory
# ${XDG_CONFIG_HOME:-~/.config}/autostart, then each of ${XDG_CONFIG_DIRS:-/etc/xdg}
# with /autostart), and the entry found there starts the installed program: a home
# installation (under a home whose name has a space, which the entry must quote), the
# same with XDG_CONFIG_HOME set, and a system installation staged with DESTDIR.
#   autostart.sh BUILD_DIR WORK
set -euo pipefail
build=$1 work=$2
name=org.vellomira.Vellomira.desktop
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"

# The entry of that name that a session would start, given the session's directories:
# the user's directory hides the system's.
session_entry() {
  local home=$1 config_home=$2 config_dirs=$3 d
  for d in "${config_home:-$home/.config}" ${config_dirs//:/ }; do
    [ -f "$d/autostart/$name" ] && { echo "$d/autostart/$name"; return 0; }
  done
  return 1
}
# The entry's TryExec: the program whose absence makes the session skip the entry.
try_exec() { sed -n 's/^TryExec=//p' "$1" | sed 's/\\\\/\\/g'; }
# The program an entry's Exec starts, unquoted as the desktop entry format says.
exec_program() {
  python3 - "$1" <<'PY'
import shlex, sys
value = next(l.split("=", 1)[1] for l in open(sys.argv[1], encoding="utf-8").read().splitlines()
             if l.startswith("Exec="))
unescaped = value.replace("\\\\", "\x00").replace("\\s", " ").replace("\x00", "\\")
print(shlex.split(unescaped)[0])
PY
}
install_into() {  # prefix component [env...]
  local prefix=$1 component=$2
  shift 2
  env "$@" cmake --install "$build" --prefix "$prefix" ${component:+--component "$component"} \
    >>"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install $component into $prefix"; }
}

# 1. Home installation, no XDG_CONFIG_HOME: the entry in ~/.config/autostart, naming the
#    installed binary by its full path.
home="$work/home dir"
mkdir -p "$home"
install_into "$home/.local" "" HOME="$home"
install_into "$home/.local" autostart HOME="$home" XDG_CONFIG_HOME=
[ ! -e "$home/.local/etc" ] || fail "the entry went under the prefix, where no session reads it"
entry=$(session_entry "$home" "" /etc/xdg) || fail "no entry in $home/.config/autostart"
[ "$entry" = "$home/.config/autostart/$name" ] || fail "the session would start $entry"
program=$(exec_program "$entry")
[ "$program" = "$home/.local/bin/vellomira" ] || fail "the entry starts '$program'"
"$program" --version | grep -q '^Vellomira 1\.5$' || fail "the entry's program does not run"
[ "$(try_exec "$entry")" = "$program" ] || fail "the entry's TryExec is '$(try_exec "$entry")'"
echo "home installation: $entry starts $program"

# 2. XDG_CONFIG_HOME set: the entry goes there.
config="$work/config"
install_into "$home/.local" autostart HOME="$home" XDG_CONFIG_HOME="$config"
entry=$(session_entry "$home" "$config" /etc/xdg) || fail "no entry in \$XDG_CONFIG_HOME/autostart"
[ "$entry" = "$config/autostart/$name" ] || fail "with XDG_CONFIG_HOME the session would start $entry"
echo "home installation with XDG_CONFIG_HOME: $entry"

# 3. System installation (a package, or sudo with --prefix /usr/local), staged: the entry
#    in /etc/xdg/autostart, starting the program found on PATH.
root="$work/root"
install_into /usr/local autostart DESTDIR="$root" HOME="$home"
[ ! -e "$root/usr/local/etc" ] || fail "the system entry went under the prefix"
entry=$(session_entry "$home/nobody" "$work/empty" "$root/etc/xdg") || fail "no entry in /etc/xdg/autostart"
[ "$entry" = "$root/etc/xdg/autostart/$name" ] || fail "the session would start $entry"
[ "$(exec_program "$entry")" = vellomira ] || fail "the system entry starts '$(exec_program "$entry")'"
[ "$(try_exec "$entry")" = /usr/local/bin/vellomira ] || fail "the system entry's TryExec is '$(try_exec "$entry")'"
echo "system installation: ${entry#"$root"} starts vellomira from PATH"
