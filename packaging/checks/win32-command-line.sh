#!/usr/bin/env bash
# The Windows program's command line under Wine: --help and --version print to the
# standard output it was given and exit 0, with no display. (An unknown argument goes
# through the same portable code as on Linux, where command-line.sh checks it.)
#   win32-command-line.sh tools/wine/run.sh Vellomira.exe
set -euo pipefail
run=$1 exe=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for opt in --help --version; do
  status=0
  env -u DISPLAY timeout 60 "$run" "$exe" "$opt" >"$tmp/out" 2>"$tmp/err" || status=$?
  tr -d '\r' <"$tmp/out" >"$tmp/text"
  [ "$status" -eq 0 ] || fail "$opt exited $status: $(cat "$tmp/err")"
  grep -q '^Vellomira 1\.5$' "$tmp/text" || fail "$opt printed: $(cat "$tmp/text") / stderr: $(cat "$tmp/err")"
  grep -q 'notification area' "$tmp/text" || fail "$opt does not say where the icon is"
  echo "$opt: $(head -1 "$tmp/text") ($(wc -l <"$tmp/text") lines)"
done
grep -q -- '--version' "$tmp/text" && fail "--version printed the usage"
env -u DISPLAY timeout 60 "$run" "$exe" --help | tr -d '\r' | grep -q -- '--version' || fail "--help does not list --version"
