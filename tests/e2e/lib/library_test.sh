#!/usr/bin/env bash
# The end-to-end library without a desktop: the exit steps run last added first, each
# with the script's exit status, which stays the script's whatever a step does; the
# session's end is one of them, after the steps added since and before those added
# earlier; a step taken back does not run. The name patterns for xdotool match the name
# itself and nothing else (grep -E reads them with the same extended regular expressions
# as xdotool).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# ---- Exit steps: a script that adds four and ends with STATUS; one step fails, one reads
# a variable never set (the script runs with set -u).
run_steps() {
  bash -c '
    set -euo pipefail
    . "$1/desktop.sh"
    step() { echo "$1 saw $2"; }
    vm_on_exit eval "step first \$?"
    vm_on_exit false
    vm_on_exit eval ": \"\$never_set\""
    vm_on_exit eval "step \"fourth with a space\" \$?"
    exit "$2"' _ "$here" "$1" 2>&1
}
for status in 0 1 3; do
  out=$(run_steps "$status") && rc=0 || rc=$?
  want="fourth with a space saw $status
first saw $status"
  [ "$out" = "$want" ] || fail "exit $status: the steps printed '$out', not '$want'"
  [ "$rc" = "$status" ] || fail "exit $status: the script ended with $rc"
done

# ---- Taking a step back: the last one added as that command goes, the others run; one
# never added fails the script.
out=$(bash -c '
  set -euo pipefail
  . "$1/desktop.sh"
  vm_on_exit echo a
  vm_on_exit echo b
  vm_on_exit echo a
  vm_exit_drop echo a
  exit 0' _ "$here" 2>&1) && rc=0 || rc=$?
[ "$out" = $'b\na' ] && [ "$rc" = 0 ] || fail "after taking back 'echo a': '$out', status $rc, not 'b a', 0"
out=$(bash -c '
  set -euo pipefail
  . "$1/desktop.sh"
  vm_on_exit echo a
  vm_exit_drop echo b
  echo "went on"' _ "$here" 2>/dev/null) && rc=0 || rc=$?
[ "$out" = a ] && [ "$rc" = 1 ] || fail "taking back a step never added: '$out', status $rc, not 'a', 1"

# ---- The session's end among the steps: a process started on the session is still
# running for a step added after vm_session_begin, stopped for one added before it; the
# script's status stays, also when it ends by a signal.
work=$(mktemp -d /tmp/vm-library-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
run_session() {
  bash -c '
    set -euo pipefail
    . "$1/desktop.sh"
    report() { vm_pid_ended "$pid" && echo "$1: stopped" || echo "$1: running"; }
    vm_on_exit report before
    vm_session_begin "$2/session"
    vm_spawn sleeper sleep 300
    pid=$(vm_pid sleeper)
    vm_on_exit report after
    case $3 in
      TERM) kill -TERM $$; exit 0 ;;
      *) exit "$3" ;;
    esac' _ "$here" "$work" "$1" 2>/dev/null
}
for how in 0:0 3:3 TERM:143; do
  out=$(run_session "${how%%:*}") && rc=0 || rc=$?
  want="after: running
before: stopped"
  [ "$out" = "$want" ] || fail "session ending with ${how%%:*}: the steps printed '$out', not '$want'"
  [ "$rc" = "${how#*:}" ] || fail "session ending with ${how%%:*}: the script ended with $rc, not ${how#*:}"
done

# ---- Name patterns: each name matches its own pattern; the others do not.
. "$here/desktop.sh"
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
