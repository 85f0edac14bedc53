#!/usr/bin/env bash
# An interrupted save's leftover from another machine: two real Syncthing instances carry a
# leftover written on A (a line the day lacks, its file time older than the day) to B, whose day
# file is newer. B's start keeps its text as a recovered copy beside the day, whatever the times
# say, and that copy travels back to A: the text is in a file on both machines, never deleted.
#   bash sync_leftovers.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=sync_leftovers
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/support.sh"
source "$HERE/sync_support.sh"

NOBODY=65534
DAY=010400N.tav # 1 April 2000, the day the program starts on
LEFTOVER=".tavel-save-$DAY~k3x9"
SECRET="secret de A"

e2e_begin "${1:?usage: sync_leftovers.sh <program> <repo-root>}"
sync_check_tools
trap 'sync_stop; e2e_cleanup' EXIT
chmod 755 "$WORK"
sync_start "$WORK/a/notes" "$WORK/b/notes" "$NOBODY"
A="$SYNC_A_FOLDER" B="$SYNC_B_FOLDER"
as_nobody() { setpriv --reuid="$NOBODY" --regid="$NOBODY" --clear-groups "$@"; }

wait_for() { # what, test command...
  local what="$1"
  shift
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.1
  done
  fail "$what within 30 s: A holds $(ls -A "$A" | tr '\n' ' '); B holds $(ls -A "$B" | tr '\n' ' ')"
}

# A save on A killed before its swap: the leftover holds a line the day lacks.
as_nobody bash -c "printf 'ancien\r\n' >'$A/$DAY' && printf 'ancien\r\n$SECRET\r\n' >'$A/$LEFTOVER' &&
  touch -d '2000-04-01 10:00' '$A/$LEFTOVER'" || fail "cannot write A's files"
sync_scan a
sync_wait_in_sync 60
[ -f "$B/$LEFTOVER" ] || fail "the leftover did not reach B: $(ls -A "$B")"
# B's day changed since: its file is newer than the leftover.
as_nobody bash -c "printf 'ancien\r\nde B\r\n' >'$B/$DAY'" || fail "cannot write B's day"
sync_scan b
sync_wait_in_sync 60

# B's program starts and settles the leftover.
e2e_ensure_wm
e2e_settings "$WORK/b/config" 0
chown -R "$NOBODY:$NOBODY" "$WORK/b/config"
e2e_start_unprivileged "$B" "$WORK/b/config"
e2e_find_program_window "machine b"
wait_for "B did not settle the leftover" test ! -e "$B/$LEFTOVER"
grep -qxF "$SECRET"$'\r' "$B/$DAY.recovered" 2>/dev/null || fail "B lost the leftover's text: $(ls -A "$B")"
grep -qF "de B" "$B/$DAY" || fail "B's day changed: $(cat "$B/$DAY")"

# What travels back is the copy, not a deletion of the text.
sync_scan b
sync_wait_in_sync 60
wait_for "the recovered copy did not reach A" test -f "$A/$DAY.recovered"
grep -qxF "$SECRET"$'\r' "$A/$DAY.recovered" || fail "A's recovered copy lacks the text: $(cat "$A/$DAY.recovered")"
echo "PASS $NAME"
