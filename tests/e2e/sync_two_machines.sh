#!/usr/bin/env bash
# Two machines, one notes folder: two real Syncthing instances on this machine keep two start
# folders in step while a program runs in each. Text typed on A reaches B's file and B's open page
# (the times are printed); with the link paused both change the same day, and once the link is
# back nothing is lost: one text is the day's, the other a conflict copy beside it, on both sides;
# B's page says so, and taking the other text in gives both texts in the day on both machines.
# Pages only turned over days already visited write nothing and send nothing.
# Nothing listens beyond 127.0.0.1. The programs and the synchronisers run as nobody, the part
# with the programs inside a session bus of its own, where the pages are read as a screen reader
# reads them.
#   bash sync_two_machines.sh <path-to-tavel99> <repo-root>
# TAVEL_SYNC_ROUNDS (3) sets how many texts travel from A to B for the latency figures.
set -uo pipefail
NAME=sync_two_machines
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/support.sh"
source "$HERE/sync_support.sh"

NOBODY=65534
NOTES=010400N.tav
PYTHON=/usr/bin/python3

ms() { date +%s%3N; }

# ---- Outside, as the caller: the synchronisers, then this script again as nobody. ----
if [ -z "${SYNC_INSIDE:-}" ]; then
  e2e_begin "${1:?usage: sync_two_machines.sh <program> <repo-root>}"
  sync_check_tools
  command -v dbus-run-session >/dev/null || fail "dbus-run-session is not installed (dbus)"
  [ -x /usr/libexec/at-spi-bus-launcher ] || fail "the accessibility bus is not installed (at-spi2-core)"
  "$PYTHON" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"
  e2e_ensure_wm
  trap 'sync_stop; e2e_cleanup' EXIT
  chmod 755 "$WORK"

  started="$(ms)"
  sync_start "$WORK/a/notes" "$WORK/b/notes" "$NOBODY"
  echo "$NAME: two Syncthing instances up and connected in $(($(ms) - started)) ms"
  # Nothing reaches beyond this machine: every socket they listen on is on 127.0.0.1.
  for pid in "$SYNC_A_PID" "$SYNC_B_PID"; do
    outside="$(ss -Htulnp | grep "pid=$pid," | awk '{print $5}' | grep -v '^127\.0\.0\.1:')"
    [ -z "$outside" ] || fail "Syncthing listens beyond 127.0.0.1: $outside"
  done

  # The script and its helpers where nobody can read them, whatever the tree's permissions.
  mkdir -p "$WORK/scripts" "$WORK/home" "$WORK/run" "$WORK/scratch"
  cp "$HERE/support.sh" "$HERE/sync_support.sh" "$HERE/page_text.py" "$HERE/atspi_support.py" \
    "$HERE/x_round_trip.py" "$HERE/x_keymap.py" "$HERE/$NAME.sh" "$WORK/scripts/"
  e2e_settings "$WORK/a/config" 1
  e2e_settings "$WORK/b/config" 1
  chmod 700 "$WORK/run"
  chown -R "$NOBODY:$NOBODY" "$WORK/home" "$WORK/run" "$WORK/scratch" "$WORK/a/config" "$WORK/b/config"
  export SYNC_INSIDE=1 PROGRAM WORK SYNC_FOLDER_ID SYNC_KEY SYNC_A_ID SYNC_B_ID SYNC_A_GUI SYNC_B_GUI \
    SYNC_A_PID SYNC_B_PID SYNC_A_HOME SYNC_B_HOME SYNC_A_FOLDER SYNC_B_FOLDER
  HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" \
    setpriv --reuid="$NOBODY" --regid="$NOBODY" --clear-groups \
    dbus-run-session -- bash "$WORK/scripts/$NAME.sh" || exit 1
  echo "PASS $NAME"
  exit 0
fi

# ---- Inside, as nobody, on a session bus of its own. ----
SCRATCH="$WORK/scratch"
APP_A="" APP_B="" APP_PID=""
end_programs() {
  local group
  for group in $APP_A $APP_B; do
    kill -- "-$group" 2>/dev/null
  done
}
trap end_programs EXIT

start_machine() { # a|b → sets PID_x, WINDOW_x, APP_x
  local x="$1" folder
  [ "$x" = a ] && folder="$SYNC_A_FOLDER" || folder="$SYNC_B_FOLDER"
  e2e_start "$folder" "$WORK/$x/config" LANGUAGE= LC_ALL= LANG=fr_FR.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  e2e_find_program_window "machine $x"
  printf -v "APP_${x^^}" '%s' "$APP_PID"
  printf -v "PID_${x^^}" '%s' "$PID"
  printf -v "WINDOW_${x^^}" '%s' "$WINDOW"
  APP_PID=""
}

activate() { # a|b
  local window
  [ "$1" = a ] && window="$WINDOW_A" || window="$WINDOW_B"
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool mousemove --window "$window" 90 170 click 1
}

# Types at the end of the machine's memo; a line break first when the memo holds text.
type_on() { # a|b, text
  activate "$1"
  xdotool key --delay 30 ctrl+End
  [ "$(cat "$(folder_of "$1")/$NOTES" 2>/dev/null)" = "" ] || xdotool key Return
  xdotool type --delay 30 "$2"
}

folder_of() { [ "$1" = a ] && echo "$SYNC_A_FOLDER" || echo "$SYNC_B_FOLDER"; }

holds() { grep -qF -- "$2" "$1" 2>/dev/null; } # file, text

wait_file() { # file, text, what → the time it held the text, in ms
  for _ in $(seq 600); do
    holds "$1" "$2" && { ms; return 0; }
    sleep 0.05
  done
  fail "$3 did not hold \"$2\" within 30 s: $(head -c 200 "$1" 2>&1)"
}

# Both notes files watched at once, each time taken when its file first holds the text.
wait_both_files() { # text → sets SAVED_A and FILE_B, in ms
  SAVED_A="" FILE_B=""
  for _ in $(seq 600); do
    [ -z "$SAVED_A" ] && holds "$SYNC_A_FOLDER/$NOTES" "$1" && SAVED_A="$(ms)"
    [ -z "$FILE_B" ] && holds "$SYNC_B_FOLDER/$NOTES" "$1" && FILE_B="$(ms)"
    [ -n "$SAVED_A" ] && [ -n "$FILE_B" ] && return 0
    sleep 0.05
  done
  [ -n "$SAVED_A" ] || fail "A's notes file did not hold \"$1\" within 30 s: $(head -c 200 "$SYNC_A_FOLDER/$NOTES" 2>&1)"
  fail "B's notes file did not hold \"$1\" within 30 s of A's: $(head -c 200 "$SYNC_B_FOLDER/$NOTES" 2>&1)"
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

start_machine a
start_machine b
# Side by side, so that neither hides the other's memo from the pointer.
xdotool windowmove "$WINDOW_A" 40 120
xdotool windowmove "$WINDOW_B" 660 120
# A program may save its page when it loses activation: both have done so, and their folders
# have settled, before any text is typed, so that no page left empty crosses a typed one.
for x in a b a; do
  activate "$x"
done
sync_scan a
sync_scan b
sync_wait_in_sync 60

# 1. What A types reaches B's folder and B's open page.
ROUNDS="${TAVEL_SYNC_ROUNDS:-3}"
: >"$SCRATCH/latencies"
for round in $(seq "$ROUNDS"); do
  text="Ligne $round de A"
  "$PYTHON" "$WORK/scripts/page_text.py" "$PID_B" "$text" 60 >"$SCRATCH/page.$round" 2>"$SCRATCH/page.$round.err" &
  watcher=$!
  for _ in $(seq 300); do
    grep -q ready "$SCRATCH/page.$round" && break
    kill -0 "$watcher" 2>/dev/null || fail "B's page cannot be read: $(cat "$SCRATCH/page.$round.err")"
    sleep 0.1
  done
  type_on a "$text"
  typed="$(ms)"
  wait_both_files "$text"
  wait "$watcher" || fail "B's open page did not follow: $(cat "$SCRATCH/page.$round.err")"
  page_b="$(tail -n 1 "$SCRATCH/page.$round")"
  echo "$NAME: round $round: A saved $((SAVED_A - typed)) ms after the last key; then B's file after" \
    "$((FILE_B - SAVED_A)) ms, B's page after $((page_b - SAVED_A)) ms; typed on A to shown on B: $((page_b - typed)) ms"
  echo "$((page_b - typed)) $((page_b - SAVED_A))" >>"$SCRATCH/latencies"
done
echo "$NAME: over $ROUNDS rounds, typed on A to shown on B: median $(cut -d' ' -f1 "$SCRATCH/latencies" | median) ms," \
  "worst $(cut -d' ' -f1 "$SCRATCH/latencies" | sort -n | tail -n 1) ms; saved on A to shown on B: median" \
  "$(cut -d' ' -f2 "$SCRATCH/latencies" | median) ms, worst $(cut -d' ' -f2 "$SCRATCH/latencies" | sort -n | tail -n 1) ms"

# 2. Only turning pages: after the first visit of a day nothing is written again on either
# machine, nothing is sent, and no conflict copy appears.
turn_pages() { # a|b
  activate "$1"
  xdotool key --delay 150 alt+Right alt+Right alt+Right alt+Left alt+Left alt+Left
}
# Every day file of both folders with its inode and modification time: any rewrite changes them.
file_stamps() {
  local x
  for x in a b; do
    (cd "$(folder_of "$x")" && stat -c "$x %n %i %.9Y" -- *.tav)
  done | sort
}
settle_sync() {
  # The programs' last saves, if any, are on disk before the scans look: they save as they
  # handle the keys and the activation.
  e2e_settle "$WINDOW_A"
  e2e_settle "$WINDOW_B"
  sync_scan a
  sync_scan b
  sync_wait_in_sync 60
}
sequences() {
  echo "$(sync_api a GET "/rest/db/status?folder=$SYNC_FOLDER_ID" | jq -r .sequence)" \
    "$(sync_api b GET "/rest/db/status?folder=$SYNC_FOLDER_ID" | jq -r .sequence)"
}
turn_pages a
settle_sync
turn_pages b
settle_sync
before="$(file_stamps)"
sequence_before="$(sequences)"
for x in a b a b; do
  turn_pages "$x"
done
settle_sync
after="$(file_stamps)"
changed="$(diff <(echo "$before") <(echo "$after") | grep -c '^>')"
[ "$changed" -eq 0 ] || fail "turning pages rewrote day files: $(diff <(echo "$before") <(echo "$after"))"
[ "$(sequences)" = "$sequence_before" ] || fail "turning pages gave the synchronisers changes to send: $sequence_before, then $(sequences)"
ls "$SYNC_A_FOLDER" "$SYNC_B_FOLDER" | grep -q 'sync-conflict' && fail "turning pages made conflict copies: $(ls -A "$SYNC_A_FOLDER")"
echo "$NAME: 24 page turns over days already visited: $changed file writes, no conflict copy"
# One turn after a change: only the file that changed is written.
stamps_a() { (cd "$SYNC_A_FOLDER" && stat -c "%n %i %.9Y" -- *.tav) | sort; }
start_a="$(stamps_a)"
activate a
xdotool key ctrl+End
e2e_type "$WINDOW_A" " tourné"
xdotool key alt+Right
e2e_settle "$WINDOW_A"
changed="$(diff <(echo "$start_a") <(stamps_a) | grep -c '^>')"
echo "$NAME: one page turn after typing on the page: $changed file write(s)"
[ "$changed" -eq 1 ] || fail "a page turn after typing wrote $changed files: $(diff <(echo "$start_a") <(stamps_a))"
xdotool key alt+Left
settle_sync

# 3. Apart, both change the same day; once they meet again nothing is lost.
sync_pause_link
type_on a "Version de A"
wait_file "$SYNC_A_FOLDER/$NOTES" "Version de A" "A's notes file" >/dev/null
type_on b "Version de B"
wait_file "$SYNC_B_FOLDER/$NOTES" "Version de B" "B's notes file" >/dev/null
# Both changes known to their synchroniser before the link is back, so they meet as a conflict.
sync_scan a
sync_scan b
holds "$SYNC_A_FOLDER/$NOTES" "Version de B" && fail "B's text reached A while the link was paused"
sync_resume_link
sync_wait_in_sync 90
for x in a b; do
  folder="$(folder_of "$x")"
  copies=("$folder"/010400N.sync-conflict-*.tav)
  [ -f "${copies[0]}" ] || fail "no conflict copy of the day on $x: $(ls -A "$folder")"
  [ "${#copies[@]}" -eq 1 ] || fail "more than one conflict copy on $x: ${copies[*]}"
  for version in "Version de A" "Version de B"; do
    holds "$folder/$NOTES" "$version" || holds "${copies[0]}" "$version" \
      || fail "\"$version\" is lost on $x: the day holds $(cat "$folder/$NOTES"), the copy $(cat "${copies[0]}")"
  done
done
cmp -s "$SYNC_A_FOLDER/$NOTES" "$SYNC_B_FOLDER/$NOTES" || fail "the two machines hold different days"
echo "$NAME: after the link came back: $(cd "$SYNC_B_FOLDER" && ls -A | tr '\n' ' ')"

# B's open page says that the day has another version, as a screen reader hears it too.
"$PYTHON" "$WORK/scripts/page_text.py" "$PID_B" "Ce jour a une autre version." 30 description \
  >"$SCRATCH/mark" 2>"$SCRATCH/mark.err" || fail "B's page shows no other version: $(cat "$SCRATCH/mark.err")"
# Taken in from the bar by its Alt letter, then saved by a page turn: both texts are the day's,
# and the copy is gone on both machines.
activate b
xdotool key alt+r
xdotool key --delay 200 alt+Right alt+Left
for version in "Version de A" "Version de B"; do
  wait_file "$SYNC_B_FOLDER/$NOTES" "$version" "B's notes file after taking the other version in" >/dev/null
done
settle_sync
for x in a b; do
  folder="$(folder_of "$x")"
  ls "$folder" | grep -q '^010400N\.sync-conflict-' && fail "the conflict copy is still on $x: $(ls -A "$folder")"
done
cmp -s "$SYNC_A_FOLDER/$NOTES" "$SYNC_B_FOLDER/$NOTES" || fail "the two machines hold different days after the take-in"
"$PYTHON" "$WORK/scripts/page_text.py" "$PID_A" "Version de B" 30 >/dev/null 2>"$SCRATCH/a.err" \
  || fail "A's page did not follow the day with both texts: $(cat "$SCRATCH/a.err")"
"$PYTHON" "$WORK/scripts/page_text.py" "$PID_A" "Version de A" 30 >/dev/null 2>"$SCRATCH/a.err" \
  || fail "A's page lost its own text: $(cat "$SCRATCH/a.err")"
echo "$NAME: B took the other version in: $(tr '\r\n' '  ' <"$SYNC_B_FOLDER/$NOTES")"

# 4. Both end normally.
for x in A B; do
  pid="PID_$x" app="APP_$x"
  kill -TERM "${!pid}"
  APP_PID="${!app}"
  e2e_wait_exit "machine ${x,} did not end within 10 s of SIGTERM"
  printf -v "APP_$x" '%s' ""
done
