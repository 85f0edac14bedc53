#!/usr/bin/env bash
# The one-program-per-folder guard under attack, in a real X server.
# 1. Another user (uid 65534) plants a runtime folder, garbage locks, named pipes and a listening
#    socket in the temporary folder the victim's environment names: the victim (uid 65533, no
#    account entry, a home of its own) starts, keeps a second start out, and nothing reaches
#    the planted socket or lands in a folder the other user can write.
# 2. The same user holds 1,100 silent connections to the program, run with 1,024 descriptors:
#    it stays responsive, saves, answers a second start, and SIGTERM ends it with the text kept.
# 3. A damaged lock (empty, garbage, a dangling link, a folder, a named pipe, a link to
#    /dev/zero) is replaced; a lock held by a process that never answers is told in a box.
# 4. As root, an account with a home: the folder reached through a symbolic link, a bind mount,
#    another XDG_RUNTIME_DIR or another HOME meets the same lock, and the first comes forward.
#   bash instance_guard.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=instance_guard
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: instance_guard.sh <program> <repo-root>}"
for tool in setpriv flock /usr/bin/python3; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (bash scripts/setup.sh installs it)"
done
chmod 755 "$WORK"
e2e_ensure_wm

VICTIM=65533
ATTACKER=65534
VHOME="$WORK/victim"
NOTES="$WORK/notes"
SHARED_TMP="$WORK/tmp"
ATTACKER_HOME="$WORK/attacker"
mkdir -m 700 "$VHOME" "$ATTACKER_HOME"
mkdir "$NOTES"
mkdir -m 1777 "$SHARED_TMP"
e2e_settings "$VHOME/config" 1
chown -R "$VICTIM:$VICTIM" "$VHOME" "$NOTES"
chown "$ATTACKER:$ATTACKER" "$ATTACKER_HOME"
PRIVATE="$VHOME/.cache/tavel99"

as_victim() { setpriv --reuid=$VICTIM --regid=$VICTIM --clear-groups "$@"; }
as_attacker() { HOME="$ATTACKER_HOME" setpriv --reuid=$ATTACKER --regid=$ATTACKER --clear-groups "$@"; }

# The names the program gives a folder's lock and socket: its device and inode.
key_of() { printf 'tavel99-%x-%x' $(stat -L -c '%d %i' "$1"); }
KEY="$(key_of "$NOTES")"

# The victim's environment: no runtime folder of its own, temporary files in the shared folder,
# at most 1,024 open files. Extra VAR=value... are added.
victim_env=(env -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME HOME="$VHOME" TMPDIR="$SHARED_TMP"
  XDG_CONFIG_HOME="$VHOME/config")
victim_run=(setpriv --reuid=$VICTIM --regid=$VICTIM --clear-groups)

# The program runs on the real clock, the date does not matter here. Its window is found by its process, which is APP_PID itself; sets PID and WINDOW.
find_window() { # what
  PID="$APP_PID"
  WINDOW=""
  for _ in $(seq 60); do
    kill -0 "$PID" 2>/dev/null || fail "$1: the program ended before its window appeared"
    WINDOW="$(timeout 0.5 xdotool search --all --onlyvisible --pid "$PID" --name '^Tavel 99$' 2>/dev/null | head -n 1)"
    [ -n "$WINDOW" ] && return 0
  done
  fail "$1: the window did not appear within 30 s"
}

start_victim() { # extra VAR=value...
  (cd "$NOTES" && ulimit -n 1024 && exec "${victim_env[@]}" "$@" setsid "${victim_run[@]}" "$PROGRAM") &
  APP_PID=$!
  find_window "victim"
}

# A second start in the folder: ends with 0, having brought the first forward.
second_victim_start() { # what, extra VAR=value...
  local what="$1"
  shift
  put_other_in_front "$what"
  (cd "$NOTES" && ulimit -n 1024 && exec "${victim_env[@]}" "$@" timeout 30 "${victim_run[@]}" "$PROGRAM") \
    || fail "$what: the second start ended with status $?"
  wait_active "$WINDOW" "$what"
}

# Another program's window, new in front, as the user had it when starting the program again.
# (A window the user brought forward by hand would be newer than the program's activation
# request, which the window manager then turns down.)
OTHER_APP=""
trap 'kill "$OTHER_APP" 2>/dev/null; e2e_cleanup' EXIT
put_other_in_front() { # what
  [ -n "$OTHER_APP" ] && kill "$OTHER_APP" 2>/dev/null && wait "$OTHER_APP" 2>/dev/null
  xmessage -title "Autre programme" "Autre programme" >/dev/null 2>&1 &
  OTHER_APP=$!
  local other=""
  for _ in $(seq 100); do
    other="$(xdotool search --onlyvisible --name "^Autre programme$" 2>/dev/null | head -n 1)"
    [ -n "$other" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$other" ] && return 0
    sleep 0.1
  done
  fail "$1: no other window came in front"
}

# Forward: active, or, where the window manager turns the request down as focus stealing,
# marked as asking for attention; either way the first heard the second start.
wait_active() { # window, what
  for _ in $(seq 100); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q DEMANDS_ATTENTION && return 0
    sleep 0.1
  done
  fail "$2: the first window was not brought forward"
}

end_program() { # what
  kill -TERM "$PID"
  e2e_wait_exit "$1: the program did not end within 10 s of SIGTERM"
}

type_note() { # text; read by the program before a signal is sent
  wait_for_window_ready "$WINDOW"
  xdotool mousemove --window "$WINDOW" 90 170 click 1
  xdotool type --delay 30 "$1"
  e2e_settle "$WINDOW"
}

notes_hold() { # text
  local file
  file="$(ls "$NOTES"/??????N.tav 2>/dev/null | head -n 1)"
  [ -n "$file" ] && [ "$(cat "$file")" = "$1"$'\r' ]
}

wait_notes() { # text, what
  for _ in $(seq 100); do
    notes_hold "$1" && return 0
    sleep 0.1
  done
  fail "$2: the note is not on disk: $(head -c 100 "$NOTES"/*.tav 2>&1)"
}

# 1. Another user's traps, at every name an earlier version or Qt's fallback would have used.
OLD_KEY="tavel99-$(printf '%s' "$(realpath "$NOTES")" | sha256sum | cut -c1-24)"
HEARD="$ATTACKER_HOME/heard"
cat >"$ATTACKER_HOME/listen.py" <<'EOF'
import os, select, socket, sys
heard, paths = sys.argv[1], sys.argv[2:]
servers = []
for path in paths:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.bind(path)
    os.chmod(path, 0o777)
    s.listen(16)
    servers.append(s)
open(heard, "w").close()
while True:
    ready, _, _ = select.select(servers, [], [])
    for s in ready:
        peer, _ = s.accept()
        with open(heard, "a") as out:
            out.write("connection on %s\n" % s.getsockname())
        peer.close()
EOF
as_attacker sh -c '
  for run in "$1/runtime-" "$1/runtime-$3"; do mkdir -m 777 "$run"; done
  printf "garbage" >"$1/$2.lock"
  mkfifo "$1/runtime-/$2.lock" "$1/runtime-$3/$2.lock" "$1/$4.lock"
  printf "%s\ntavel99\n%s\n" $$ "$(hostname)" >"$1/runtime-/$4.lock"
  chmod 666 "$1/$2.lock" "$1/runtime-/$4.lock"
' sh "$SHARED_TMP" "$OLD_KEY" "$VICTIM" "$KEY"
HOME="$ATTACKER_HOME" setpriv --reuid=$ATTACKER --regid=$ATTACKER --clear-groups /usr/bin/python3 \
  "$ATTACKER_HOME/listen.py" "$HEARD" "$SHARED_TMP/$OLD_KEY.sock" "$SHARED_TMP/runtime-/$OLD_KEY.sock" \
  "$SHARED_TMP/runtime-/$KEY.sock" "$SHARED_TMP/runtime-$VICTIM/$KEY.sock" >/dev/null 2>&1 &
LISTENER=$!
trap 'kill "$OTHER_APP" "$LISTENER" 2>/dev/null; e2e_cleanup' EXIT
for _ in $(seq 100); do [ -f "$HEARD" ] && break; sleep 0.1; done
[ -f "$HEARD" ] || fail "the other user's socket did not start"

for runtime in unset "$SHARED_TMP/runtime-"; do
  extra=()
  [ "$runtime" = unset ] || extra=(XDG_RUNTIME_DIR="$runtime")
  start_victim "${extra[@]}"
  second_victim_start "another user's traps, runtime folder $runtime" "${extra[@]}"
  [ "$(e2e_count_windows 'Tavel 99')" -eq 1 ] || fail "another user's traps: two copies run in one folder"
  end_program "another user's traps"
done
[ -s "$HEARD" ] && fail "the other user's socket was reached: $(cat "$HEARD")"
LEFT="$({
  find "$SHARED_TMP" -user "$VICTIM"
  find /tmp -maxdepth 2 -user "$VICTIM" -not -path "$WORK" -not -path "$WORK/*"
} 2>/dev/null)"
[ -z "$LEFT" ] || fail "the program left files where others can write: $LEFT"
[ "$(stat -c '%a %u' "$PRIVATE")" = "700 $VICTIM" ] || fail "the private folder is $(stat -c '%a %u' "$PRIVATE")"
as_attacker ls "$PRIVATE" >/dev/null 2>&1 && fail "another user can list the private folder"
kill "$LISTENER"
wait "$LISTENER" 2>/dev/null

# 2. 1,100 silent connections of the same user, more than the program may open files.
cat >"$VHOME/flood.py" <<'EOF'
import resource, socket, sys, time
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(4096, hard), hard))
path, count, ready = sys.argv[1], int(sys.argv[2]), sys.argv[3]
held = []
deadline = time.time() + 120
while len(held) < count and time.time() < deadline:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.setblocking(False)
    try:
        s.connect(path)
        held.append(s)
    except BlockingIOError:
        s.close()
        time.sleep(0.002)
with open(ready, "w") as out:
    out.write("%d\n" % len(held))
time.sleep(3600)
EOF
chown "$VICTIM:$VICTIM" "$VHOME/flood.py"
start_victim
setpriv --reuid=$VICTIM --regid=$VICTIM --clear-groups /usr/bin/python3 "$VHOME/flood.py" "$PRIVATE/$KEY.sock" \
  1100 "$VHOME/flooded" >/dev/null 2>&1 &
FLOOD=$!
trap 'kill "$OTHER_APP" "$FLOOD" 2>/dev/null; e2e_cleanup' EXIT
for _ in $(seq 1200); do [ -s "$VHOME/flooded" ] && break; sleep 0.1; done
[ "$(cat "$VHOME/flooded" 2>/dev/null)" = 1100 ] || fail "silent peers: only $(cat "$VHOME/flooded" 2>&1) connected"
kill -0 "$PID" 2>/dev/null || fail "silent peers ended the program"
# Idle with the connections held: no busy loop.
ticks() { awk '{print $14 + $15}' "/proc/$PID/stat"; }
BEFORE="$(ticks)"
sleep 3 # the span the processor time is measured over, not a wait for something
USED=$(($(ticks) - BEFORE))
[ "$USED" -lt 150 ] || fail "silent peers keep the program busy: $USED ticks of processor time in 3 s"
type_note "Malgre le silence"
wait_notes "Malgre le silence" "silent peers"
second_victim_start "silent peers"
type_note " et la suite"
end_program "silent peers"
notes_hold "Malgre le silence et la suite" || fail "silent peers: SIGTERM lost the text: $(cat "$NOTES"/*N.tav)"
kill "$FLOOD"
wait "$FLOOD" 2>/dev/null

# 3. Damaged locks, made by the same user while the program is not running.
LOCK="$PRIVATE/$KEY.lock"
declare -A DAMAGE=(
  [empty]=': >"$0"'
  [garbage]='head -c 3000 /dev/urandom >"$0"'
  ["dangling link"]='ln -s "$0.gone" "$0"'
  [folder]='mkdir -p "$0/inside" && : >"$0/inside/file"'
  ["named pipe"]='mkfifo "$0"'
  ["link to /dev/zero"]='ln -s /dev/zero "$0"'
)
for kind in "${!DAMAGE[@]}"; do
  rm -rf "$LOCK"
  as_victim sh -c "${DAMAGE[$kind]}" "$LOCK" || fail "$kind: could not damage the lock"
  start_victim
  [ -f "$LOCK" ] && [ ! -L "$LOCK" ] || fail "$kind: the lock was not replaced by a file"
  second_victim_start "$kind lock"
  end_program "$kind lock"
done

# A lock held by a process that never answers: the start says so in a box, and ends with 1.
setsid setpriv --reuid=$VICTIM --regid=$VICTIM --clear-groups flock -o "$LOCK" sleep 300 >/dev/null 2>&1 &
HOLDER=$!
trap 'kill "$OTHER_APP" 2>/dev/null; kill -- "-$HOLDER" 2>/dev/null; e2e_cleanup' EXIT
# Held once the holder made it: a check before would make the file itself, as root.
for _ in $(seq 100); do
  [ "$(stat -c %u "$LOCK" 2>/dev/null)" = "$VICTIM" ] && ! flock -n "$LOCK" true && break
  sleep 0.1
done
(cd "$NOTES" && ulimit -n 1024 && exec "${victim_env[@]}" setsid "${victim_run[@]}" "$PROGRAM") 2>"$WORK/held.err" &
APP_PID=$!
BOX=""
for _ in $(seq 300); do
  kill -0 "$APP_PID" 2>/dev/null || fail "a lock held by a silent process: the program ended without a box: $(cat "$WORK/held.err")"
  for w in $(xdotool search --onlyvisible --name '^Tavel 99$' 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG && BOX="$w"
  done
  [ -n "$BOX" ] && break
  sleep 0.1
done
[ -n "$BOX" ] || fail "a lock held by a silent process: no box within 30 s"
xdotool windowactivate --sync "$BOX" 2>/dev/null
# To the focus, not --window: xdotool gives up on a window that closes between press and
# release, and the server then repeats Return into the next test's window.
xdotool key Return
for _ in $(seq 100); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP_PID" 2>/dev/null && fail "a lock held by a silent process: the box did not end the program"
wait "$APP_PID"
STATUS=$?
APP_PID=""
[ "$STATUS" -eq 1 ] || fail "a lock held by a silent process: status $STATUS, not 1"
grep -q "does not answer" "$WORK/held.err" || fail "nothing on standard error: $(cat "$WORK/held.err")"
kill -- "-$HOLDER"
wait "$HOLDER" 2>/dev/null

# 4. One folder through other paths and other environments, as root.
SHARED="$WORK/shared"
mkdir -p "$SHARED" "$WORK/alias"
mkdir -m 700 "$WORK/runA" "$WORK/runB" "$WORK/otherhome"
ln -s "$SHARED" "$WORK/shared-link"
e2e_settings "$WORK/config" 1
(cd "$SHARED" && exec env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runA" \
  setsid "$PROGRAM") &
APP_PID=$!
find_window "root"
root_second() { # what, start dir, command...
  local what="$1" dir="$2"
  shift 2
  put_other_in_front "$what"
  (cd "$dir" && exec env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$WORK/config" "$@") \
    || fail "$what: the second start ended with status $?"
  wait_active "$WINDOW" "$what"
  [ "$(e2e_count_windows 'Tavel 99')" -eq 1 ] || fail "$what: two copies run in one folder"
}
RUN=(timeout 30 "$PROGRAM")
root_second "a symbolic link" "$WORK/shared-link" XDG_RUNTIME_DIR="$WORK/runA" "${RUN[@]}"
root_second "another XDG_RUNTIME_DIR" "$SHARED" XDG_RUNTIME_DIR="$WORK/runB" "${RUN[@]}"
root_second "no XDG_RUNTIME_DIR" "$SHARED" env -u XDG_RUNTIME_DIR "${RUN[@]}"
root_second "another HOME" "$SHARED" HOME="$WORK/otherhome" XDG_CACHE_HOME="$WORK/otherhome" "${RUN[@]}"
if unshare -m true 2>/dev/null; then
  root_second "a bind mount" / unshare -m sh -c 'mount --bind "$1" "$2" && cd "$2" && shift 2 && exec "$@"' \
    sh "$SHARED" "$WORK/alias" "${RUN[@]}"
else
  echo "instance_guard: no mount namespace here, the bind mount is not tried"
fi
end_program "root"

echo "PASS instance_guard"
