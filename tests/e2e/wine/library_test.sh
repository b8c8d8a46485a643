#!/usr/bin/env bash
# The Wine scripts' library without a desktop: the exit steps run last added first, each
# with the script's exit status, which stays the script's whatever a step does; the name
# patterns for xdotool match the name itself and nothing else (grep -E reads them with
# the same extended regular expressions as xdotool).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# ---- Exit steps: a script that adds three and ends with STATUS (one step fails).
run_steps() {
  bash -c '
    set -euo pipefail
    . "$1/wine-desktop.sh"
    trap vm_exit_steps EXIT
    step() { echo "$1 saw $2"; }
    vm_on_exit eval "step first \$?"
    vm_on_exit false
    vm_on_exit eval "step \"third with a space\" \$?"
    exit "$2"' _ "$here" "$1" 2>&1
}
for status in 0 1 3; do
  out=$(run_steps "$status") && rc=0 || rc=$?
  want="third with a space saw $status
first saw $status"
  [ "$out" = "$want" ] || fail "exit $status: the steps printed '$out', not '$want'"
  [ "$rc" = "$status" ] || fail "exit $status: the script ended with $rc"
done

# ---- Name patterns: each name matches its own pattern; the others do not.
. "$here/wine-desktop.sh"
while IFS=@ read -r name other; do
  pattern=$(vm_exact_name "$name")
  grep -qxE -- "$pattern" <<<"$name" || fail "'$name' does not match its pattern $pattern"
  ! grep -qE -- "$pattern" <<<"$other" || fail "'$other' matches the pattern $pattern of '$name'"
done <<'NAMES'
Vellomira V1.5@Vellomira V1x5
Vellomira V1.5@Vellomira V1.5 Setup
vellomira.exe@vellomiraXexe
Vellomira 1.5 Setup @Vellomira 1.5 Setup
a (b)@a b
a (b)@a (b))
x[1]@x1
x*+?@xxx
a|b@a
{2}^$\@{2}^$\\
NAMES

[ "$failures" = 0 ] || exit 1
echo "PASS"
