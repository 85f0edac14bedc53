#!/usr/bin/env bash
# Two machines under a seeded storm: two programs on two notes folders joined by two real
# Syncthing instances, driven by torture/driver.py (typing, page turns, the page bar, kills of
# programs and synchronisers, a partition, a wrong clock, a third writer), then healed and judged
# by torture/checker.py: every kept text in a file the user sees, on both machines, every file
# readable, both folders the same. A failing seed prints the command that replays it.
#   bash torture.sh <path-to-tavel99> <repo-root> [--seed N] [--ops M]
# The test command runs seed 1 with 60 operations; the record of a failed run is kept in
# ${TAVEL_TORTURE_KEEP:-/tmp}/tavel-torture-<seed>.
set -uo pipefail
NAME=torture
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/support.sh"
source "$HERE/sync_support.sh"

NOBODY=65534
PYTHON=/usr/bin/python3

PROGRAM_ARG="${1:?usage: torture.sh <program> <repo-root> [--seed N] [--ops M]}"
ROOT="${2:?usage: torture.sh <program> <repo-root> [--seed N] [--ops M]}"
shift 2
SEED=1
OPS=60
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) SEED="$2"; shift 2 ;;
    --ops) OPS="$2"; shift 2 ;;
    *) fail "unknown argument $1" ;;
  esac
done
[[ "$SEED" =~ ^[0-9]+$ && "$OPS" =~ ^[0-9]+$ ]] || fail "--seed and --ops take whole numbers"
REPLAY="bash tests/e2e/torture.sh $PROGRAM_ARG . --seed $SEED --ops $OPS"

e2e_begin "$PROGRAM_ARG"
sync_check_tools
command -v dbus-run-session >/dev/null || fail "dbus-run-session is not installed (dbus)"
"$PYTHON" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"
e2e_ensure_wm

# The driver may have restarted a synchroniser: its numbers are in sync.pids.
stop_all() {
  if [ -f "$WORK/sync.pids" ]; then
    read -r SYNC_A_PID SYNC_B_PID <"$WORK/sync.pids"
  fi
  sync_stop
  e2e_cleanup
}
trap stop_all EXIT
chmod 755 "$WORK"
sync_start "$WORK/a/notes" "$WORK/b/notes" "$NOBODY"

mkdir -p "$WORK/scripts" "$WORK/home" "$WORK/run" "$WORK/record"
cp "$HERE/torture/driver.py" "$WORK/scripts/"
e2e_settings "$WORK/a/config" 1
e2e_settings "$WORK/b/config" 1
chmod 700 "$WORK/run"
touch "$WORK/sync.pids"
chown -R "$NOBODY:$NOBODY" "$WORK/home" "$WORK/run" "$WORK/record" "$WORK/a/config" "$WORK/b/config" \
  "$WORK/sync.pids"
chmod 755 "$WORK/scripts"
echo "$NAME: seed $SEED, $OPS operations"
started="$(date +%s)"
HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" PROGRAM="$PROGRAM" WORK="$WORK" \
  SYNC_FOLDER_ID="$SYNC_FOLDER_ID" SYNC_KEY="$SYNC_KEY" SYNC_A_ID="$SYNC_A_ID" SYNC_B_ID="$SYNC_B_ID" \
  SYNC_A_GUI="$SYNC_A_GUI" SYNC_B_GUI="$SYNC_B_GUI" SYNC_A_PID="$SYNC_A_PID" SYNC_B_PID="$SYNC_B_PID" \
  SYNC_A_HOME="$SYNC_A_HOME" SYNC_B_HOME="$SYNC_B_HOME" SYNC_A_FOLDER="$SYNC_A_FOLDER" SYNC_B_FOLDER="$SYNC_B_FOLDER" \
  setpriv --reuid="$NOBODY" --regid="$NOBODY" --clear-groups \
  dbus-run-session -- "$PYTHON" "$WORK/scripts/driver.py" --seed "$SEED" --ops "$OPS" --record "$WORK/record"
driven=$?
echo "$NAME: driven and settled in $(($(date +%s) - started)) s"

keep_record() {
  local kept="${TAVEL_TORTURE_KEEP:-/tmp}/tavel-torture-$SEED"
  rm -rf "$kept"
  cp -a "$WORK/record" "$kept"
  for x in a b; do
    cat "$WORK/$x/syncthing-$x"/log* >"$kept/syncthing-$x.log" 2>/dev/null
  done
  echo "$NAME: the run's record is in $kept; replay it with: $REPLAY" >&2
}
if [ "$driven" -ne 0 ]; then
  keep_record
  fail "the driver failed (seed $SEED); replay: $REPLAY"
fi
if ! "$PYTHON" "$HERE/torture/checker.py" "$WORK/record"; then
  keep_record
  fail "seed $SEED lost or hid text; replay: $REPLAY"
fi
echo "PASS $NAME"
