#!/usr/bin/env bash
# The program's command line: --help and --version print to stdout and exit 0 with no
# display to connect to; an argument it does not know is named on stderr; "--" ends the
# options.
#   command-line.sh PROGRAM
set -euo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for opt in --help --version; do
  # No display, no session bus: Qt would abort (status 134) if it were started.
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb \
    timeout 10 "$program" "$opt" >"$tmp/out" 2>"$tmp/err" || status=$?
  [ "$status" -eq 0 ] || fail "$opt exited $status: $(cat "$tmp/err")"
  [ ! -s "$tmp/err" ] || fail "$opt wrote to stderr: $(cat "$tmp/err")"
  grep -q '^Vellomira 1\.5$' "$tmp/out" || fail "$opt does not name the program and version: $(cat "$tmp/out")"
  grep -q 'notification area' "$tmp/out" || fail "$opt does not say where the icon is"
  echo "$opt: $(head -1 "$tmp/out") ($(wc -l <"$tmp/out") lines)"
done
env -u DISPLAY timeout 10 "$program" --help | grep -q -- '--version' || fail "--help does not list --version"

# A full stdout is an error for --help, as for any command-line tool.
if [ -w /dev/full ]; then
  status=0
  env -u DISPLAY timeout 10 "$program" --version >/dev/full 2>/dev/null || status=$?
  [ "$status" -ne 0 ] || fail "--version reported success although its output could not be written"
fi

# An unknown argument: one line on stderr naming it, and the program starts as without
# it (here it stops at the missing display, after the note).
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 10 "$program" --bogus-argument >"$tmp/out" 2>"$tmp/err" || status=$?
[ "$(grep -c 'ignoring "--bogus-argument"' "$tmp/err")" -eq 1 ] || fail "no note on the unknown argument: $(cat "$tmp/err")"
head -1 "$tmp/err" | grep -q 'ignoring "--bogus-argument"' || fail "the note is not the first thing on stderr"
[ ! -s "$tmp/out" ] || fail "an unknown argument printed to stdout"
[ "$status" -ne 0 ] || fail "the program ran without a display although it should have tried to start"
echo "unknown argument: noted on stderr, then the program started (status $status without a display)"

# "--" ends the options: an option after it is an argument like any other.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 10 "$program" -- --version >"$tmp/out" 2>"$tmp/err" || status=$?
[ ! -s "$tmp/out" ] || fail "--version after -- was taken as the option: $(cat "$tmp/out")"
grep -q 'ignoring "--version"' "$tmp/err" || fail "--version after -- is not noted: $(cat "$tmp/err")"
grep -q 'ignoring "--"' "$tmp/err" && fail "-- itself was noted as an argument"
[ "$status" -ne 0 ] || fail "the program ran without a display after --"
echo "after --: --version noted as an argument, the program started (status $status)"
