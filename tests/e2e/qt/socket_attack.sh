#!/usr/bin/env bash
# What another process of the same user can do to the socket of a running program, and
# the places where the claim cannot be made (no session bus). Peers that hang up before
# the answer, that never write, or that connect over and over neither end the program nor
# keep a second start out; a directory at the socket's path, a symlink at the lock's, a
# runtime directory open to others or too long for a socket address are each named on
# stderr, and a second start that cannot reach the first says why at once.
set -euo pipefail
. "$(dirname "$0")/common.sh"

today="2026-12-20"
vm_desktop_begin trayer
socket_path="$XDG_RUNTIME_DIR/vellomira.socket"

alive() { vm_ended app && vm_fail "the program ended ($1): status $(vm_exit_status app)"; return 0; }
logged() { grep -q -- "$2" "$VM_WORK/$1.log"; }

vm_app_start "$today 12:00:00"
vm_wait 20 "the icon docked" vm_icon_docked
vm_wait 15 "the window hidden after the start-up walk" vm_form_hidden
vm_wait 5 "the socket in the runtime directory" test -S "$socket_path"

# Half-open connections made as fast as they can be: a second start still gets in.
# (A background job reads no here-document: the peers' scripts go to files.)
cat >"$VM_WORK/churn.py" <<'PY'
import collections, socket, sys
open_ = collections.deque()
made = 0
while True:
    s = socket.socket(socket.AF_UNIX)
    s.setblocking(False)
    try:
        s.connect(sys.argv[1])
        open_.append(s)
        made += 1
        if made == 200:
            print("churning", flush=True)
    except OSError:
        s.close()
    while len(open_) > 40:
        open_.popleft().close()
PY
vm_spawn churn python3 "$VM_WORK/churn.py" "$socket_path"
vm_wait 10 "peers connecting over and over" logged churn churning
rc=$(vm_second_start "$today" churn)
[ "$rc" = 0 ] || vm_fail "a second start among connecting peers ended with status $rc: $(cat "$VM_WORK/second-churn.log")"
vm_wait 10 "the window opened by the second start" vm_form_shown
vm_stop churn
alive "after the churn"

# A peer that writes nothing is dropped soon: it holds no place for ever.
python3 - "$socket_path" <<'PY' || vm_fail "a silent peer was kept for 20 s"
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.settimeout(20)
s.connect(sys.argv[1])
try:
    sys.exit(0 if s.recv(16) == b"" else 1)
except socket.timeout:
    sys.exit(1)
PY

# Peers that ask and hang up before the answer.
for i in 1 2 3 4 5; do
  python3 -c 'import socket,sys;s=socket.socket(socket.AF_UNIX);s.connect(sys.argv[1]);s.send(b"open\n");s.close()' \
    "$socket_path" || vm_fail "peer $i could not ask: the program is gone ($(vm_ended app && vm_exit_status app))"
done
# The fifth request was read once the one after it is answered.
rc=$(vm_second_start "$today" after-hangups)
alive "after peers hung up before the answer"
[ "$rc" = 0 ] || vm_fail "the second start after the hang-ups ended with status $rc"
[ "$(vm_icon_count)" = 1 ] || vm_fail "$(vm_icon_count) icons after the hang-ups"
vm_stop app

# A "first" that hangs up on every later start: the later start ends with a reason,
# never by a signal.
cat >"$VM_WORK/stub.py" <<'PY'
import fcntl, os, socket, sys
lock = open(os.path.join(sys.argv[1], "vellomira.lock"), "w")
fcntl.flock(lock, fcntl.LOCK_EX)
path = os.path.join(sys.argv[1], "vellomira.socket")
if os.path.exists(path):
    os.unlink(path)
s = socket.socket(socket.AF_UNIX)
s.bind(path)
s.listen(16)
print("listening", flush=True)
while True:
    c, _ = s.accept()
    c.shutdown(socket.SHUT_RDWR)
    c.close()
PY
vm_spawn stub python3 "$VM_WORK/stub.py" "$XDG_RUNTIME_DIR"
vm_wait 10 "the stand-in holding the claim" logged stub listening
for i in 1 2 3 4 5; do
  rc=$(vm_second_start "$today" hangup-$i)
  [ "$rc" = 1 ] || vm_fail "a later start hung up on ended with status $rc, not 1: $(cat "$VM_WORK/second-hangup-$i.log")"
done
vm_stop stub
rm -f "$socket_path"

# A directory where the socket goes: the first says so, a second start says so at once.
mkdir "$socket_path"
vm_app_start "$today 12:00:00"
vm_wait 20 "the icon docked beside a directory at the socket path" vm_icon_docked
vm_wait 5 "the first naming the directory" logged app "$socket_path is not a socket"
rc=$(vm_second_start "$today" directory)
[ "$rc" = 1 ] && logged second-directory "$socket_path is not a socket" ||
  vm_fail "a second start beside a directory: status $rc: $(cat "$VM_WORK/second-directory.log")"
[ "$(vm_icon_count)" = 1 ] || vm_fail "$(vm_icon_count) icons beside a directory at the socket path"
vm_stop app
rmdir "$socket_path"

# Where no claim can be made at all, each start says why in one line.
claim_refused() {
  local name=$1 runtime=$2 why=$3
  vm_spawn "$name" env XDG_RUNTIME_DIR="$runtime" "$VM_PROGRAM"
  vm_wait 20 "the reason named ($name)" logged "$name" "cannot make sure that only one program runs: $why"
  vm_stop "$name"
}
rm -f "$XDG_RUNTIME_DIR/vellomira.lock"
ln -s /nonexistent "$XDG_RUNTIME_DIR/vellomira.lock"
claim_refused symlink "$XDG_RUNTIME_DIR" "cannot open the lock $XDG_RUNTIME_DIR/vellomira.lock"
rm "$XDG_RUNTIME_DIR/vellomira.lock"
long="$VM_WORK/$(printf 'a%.0s' {1..100})"
mkdir -m 0700 "$long"
claim_refused long "$long" "the socket path $long/vellomira.socket is longer than"
[ ! -e "$long/vellomira.lock" ] || vm_fail "a lock was taken where no socket can be"
open_dir="$VM_WORK/open"
mkdir -m 0755 "$open_dir"
claim_refused open "$open_dir" "XDG_RUNTIME_DIR $open_dir is not a directory that only this user can use"
vm_log "pass"
