#!/usr/bin/env bash
# The real program keeps what is typed on every way out: after a pause in typing (then kill -9),
# on SIGTERM (status 0, no About window although the setting would show it at exit), against a
# second start in the same folder (which brings the first forward and ends), and the page
# follows its files when they are changed on disk; a signal ends it even with a box up since the
# start, and a day it cannot save on a signal ends it with 1; while the page asks which text to
# keep, the typing reaches a conflict copy at every pause.
#   bash keeps_notes.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=keeps_notes
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: keeps_notes.sh <program> <repo-root>}"

NOTES_NAME=010400N.tav
e2e_settings "$WORK/config" 0
e2e_ensure_wm
# A runtime folder of our own, so no lock of another run is in the way.
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# Starts the program in a fresh start directory and types a note into the memo; sets DIR,
# WINDOW and PID (the program itself, behind faketime).
start_and_type() { # folder, note
  DIR="$WORK/$1"
  mkdir -p "$DIR"
  e2e_start "$DIR" "$WORK/config"
  e2e_find_program_window "$1"
  wait_for_window_ready "$WINDOW"
  xdotool mousemove --window "$WINDOW" 90 170 click 1
  # A signal does not queue behind the keys: they are read before it is sent.
  [ -n "$2" ] && xdotool type --delay 30 "$2" && e2e_settle "$WINDOW"
}

wait_gone() { # pid, what
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "$2"
}

notes_hold() { # file, text
  [ -f "$1" ] || return 1
  [ "$(cat "$1")" = "$2"$'\r' ]
}

# 1. A pause in typing saves: a kill -9 afterwards loses nothing.
start_and_type pause "Pause puis panne"
for _ in $(seq 50); do
  notes_hold "$DIR/$NOTES_NAME" "Pause puis panne" && break
  sleep 0.1
done
notes_hold "$DIR/$NOTES_NAME" "Pause puis panne" \
  || fail "nothing saved 5 s after the last key: $(head -c 100 "$DIR/$NOTES_NAME" 2>&1)"
kill -9 "$PID"
wait_gone "$PID" "kill -9 did not end the program"
wait "$APP_PID" 2>/dev/null
APP_PID=""
notes_hold "$DIR/$NOTES_NAME" "Pause puis panne" || fail "the saved note did not survive kill -9"
[ "$(ls -A "$DIR" | wc -l)" -eq 2 ] || fail "the folder holds more than the day's two files: $(ls -A "$DIR")"

# 2. SIGTERM right after typing: saved at once, status 0, no About window.
start_and_type signal "Fin de session"
kill -TERM "$PID"
e2e_wait_exit "the program did not end within 10 s of SIGTERM"
notes_hold "$DIR/$NOTES_NAME" "Fin de session" || fail "SIGTERM lost the note: $(head -c 100 "$DIR/$NOTES_NAME" 2>&1)"

# 3. A second start in the same folder brings the first forward and ends; a copy in another
# folder runs beside it.
start_and_type shared "Pas encore sauve"
FIRST_PID="$PID" FIRST_WINDOW="$WINDOW" FIRST_APP="$APP_PID" SHARED="$DIR"
APP_PID=""
start_and_type other ""
OTHER_APP="$APP_PID" OTHER_PID="$PID"
[ "$(xdotool getactivewindow)" = "$WINDOW" ] || fail "the copy in another folder is not active"
kill -0 "$FIRST_PID" 2>/dev/null || fail "a copy in another folder ended the first"
(cd "$SHARED" && exec env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$WORK/config" \
  timeout 20 faketime -f '@2000-04-01 14:35:00' "$PROGRAM") || fail "the second start ended with status $?"
for _ in $(seq 50); do
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$FIRST_WINDOW" ] && break
  sleep 0.1
done
[ "$(xdotool getactivewindow)" = "$FIRST_WINDOW" ] || fail "the first window was not brought forward"
[ "$(xdotool search --onlyvisible --name '^Tavel 99$' | wc -l)" -eq 2 ] \
  || fail "not one window per folder: $(xdotool search --onlyvisible --name '^Tavel 99$' | wc -l)"
# The first copy's page is as it was: what it saves on leaving is what was typed before.
kill -TERM "$FIRST_PID"
APP_PID="$FIRST_APP"
e2e_wait_exit "the first program did not end within 10 s of SIGTERM"
notes_hold "$SHARED/$NOTES_NAME" "Pas encore sauve" || fail "the first program's note was lost"
kill -TERM "$OTHER_PID"
APP_PID="$OTHER_APP"
e2e_wait_exit "the copy in the other folder did not end within 10 s of SIGTERM"

# 4. A day file rewritten by someone else while the page shows it: the page follows, so what
# the program saves when it ends is the new text, not the old one.
mkdir -p "$WORK/follow"
printf 'Ancien texte\r\n' >"$WORK/follow/$NOTES_NAME"
start_and_type follow ""
import -window "$WINDOW" "$WORK/before.png" 2>/dev/null || fail "no screenshot"
printf 'Texte synchronise\r\n' >"$WORK/follow/$NOTES_NAME.part"
mv "$WORK/follow/$NOTES_NAME.part" "$WORK/follow/$NOTES_NAME"
e2e_poll 10 e2e_redrawn "$WINDOW" "$WORK/before.png"
kill -TERM "$PID"
e2e_wait_exit "the program did not end within 10 s of SIGTERM"
notes_hold "$WORK/follow/$NOTES_NAME" "Texte synchronise" \
  || fail "the page did not follow its file: $(head -c 100 "$WORK/follow/$NOTES_NAME")"

# 5. A signal while a box is up from the start (the day's notes cannot be read): the program
# ends all the same.
mkdir -p "$WORK/unreadable/$NOTES_NAME"
start_and_type unreadable ""
kill -TERM "$PID"
e2e_wait_exit "the program did not end within 10 s of SIGTERM with a box up since the start"

# 6. A day that cannot be saved when the signal comes: the program still ends, and says so in
# its status and on standard error.
exec 3>&2 2>"$WORK/blocked.err"
start_and_type blocked ""
mkdir "$DIR/$NOTES_NAME"
xdotool type --delay 30 "Perdu"
e2e_settle "$WINDOW"
kill -TERM "$PID"
wait_gone "$PID" "the program did not end within 10 s of SIGTERM with a day it cannot save"
wait "$APP_PID"
STATUS=$?
APP_PID=""
exec 2>&3 3>&-
[ "$STATUS" -eq 1 ] || fail "a day not saved ended with status $STATUS, not 1"
grep -q "the day is not saved" "$WORK/blocked.err" || fail "nothing said the day was not saved: $(cat "$WORK/blocked.err")"

# 7. The file is changed under typing and the page's bar asks which text to keep. Nobody
# answers; the typing before and after the question reaches the disk in one conflict copy at the
# typing pause, never over the other program's file, and survives kill -9.
mkdir -p "$WORK/asked"
printf 'Avant\r\n' >"$WORK/asked/$NOTES_NAME"
start_and_type asked "Tape avant "
printf 'Autre programme\r\n' >"$WORK/asked/$NOTES_NAME.part"
mv "$WORK/asked/$NOTES_NAME.part" "$WORK/asked/$NOTES_NAME"
copy_holds() { # text: a conflict copy of the notes holds it
  local f
  for f in "$WORK/asked"/010400N.sync-conflict-*.tav; do
    [ -f "$f" ] && grep -q "$1" "$f" && return 0
  done
  return 1
}
for _ in $(seq 50); do
  copy_holds "Tape avant" && break
  sleep 0.1
done
copy_holds "Tape avant" || fail "the typing before the question is in no file: $(ls -A "$WORK/asked")"
xdotool type --delay 30 "et apres"
for _ in $(seq 60); do
  copy_holds "et apres" && break
  sleep 0.1
done
copy_holds "Tape avant et apres" || fail "the typing while asked is in no file: $(ls -A "$WORK/asked")"
kill -9 "$PID"
wait_gone "$PID" "kill -9 did not end the program"
wait "$APP_PID" 2>/dev/null
APP_PID=""
notes_hold "$WORK/asked/$NOTES_NAME" "Autre programme" || fail "the other program's file was written over"
[ "$(ls "$WORK/asked" | grep -c sync-conflict)" -eq 1 ] || fail "not one copy of the typing: $(ls -A "$WORK/asked")"

echo "PASS keeps_notes"
