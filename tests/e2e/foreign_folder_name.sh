#!/usr/bin/env bash
# The real program, as the unprivileged user nobody, started in a folder whose name is not UTF-8
# ("caf\xe9", Latin-1) beside a folder named with the bytes that name would turn into as text
# ("caf\xef\xbf\xbd", the replacement character): the day is read from and saved into the start
# folder, the help file is found there, and the other folder is left as it was.
#   bash foreign_folder_name.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=foreign_folder_name
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: foreign_folder_name.sh <program> <repo-root>}"
e2e_ensure_wm

START="$WORK/"$'caf\xe9'
SIBLING="$WORK/"$'caf\xef\xbf\xbd'
mkdir -p "$START" "$SIBLING"
chmod 777 "$START" "$SIBLING"
printf 'Caf\xc3\xa9 ici\r\n' >"$START/010400N.tav"
printf 'Voisin\r\n' >"$SIBLING/010400N.tav"
printf '<html><body><h1><a name="topic-1"></a>Aide</h1></body></html>' >"$START/DOCFR.HLP"
chmod 666 "$START/010400N.tav" "$SIBLING/010400N.tav"
chmod 644 "$START/DOCFR.HLP"
SIBLING_BEFORE="$(ls -A "$SIBLING"; cat "$SIBLING/010400N.tav")"
e2e_settings "$WORK/config" 1
chmod 777 "$WORK/config" && chmod 666 "$WORK/config/Tavel.ini"

e2e_start_unprivileged "$START" "$WORK/config" LANGUAGE= LC_ALL= LANG=fr_FR.UTF-8
e2e_find_program_window "start"
wait_for_window_ready "$WINDOW"
# Nothing to report: the start folder can be written, and no box stands over the window.
[ "$(e2e_count_windows 'Tavel 99')" -eq 1 ] || fail "a box came up at start"

eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
MENU=$((HEIGHT - 278))
xdotool mousemove --window "$WINDOW" 90 $((170 + MENU)) click 1
xdotool key ctrl+End
xdotool type --delay 30 " ok"

# The help file of the start folder opens; the other folder has none, so a wrong path would
# show a box instead. The window also tells that the keys typed before it were read: the signal
# below does not queue behind them.
xdotool key F1
HELP="$(e2e_find_window 'Aide de Tavel 99')" || fail "the help file of the start folder did not open"
e2e_settle "$WINDOW"
[ "$(e2e_count_windows 'Tavel 99')" -eq 1 ] || fail "F1 reported an error: the help file was looked for elsewhere"
xdotool windowclose "$HELP" 2>/dev/null || true

kill -TERM "$PID"
e2e_wait_exit "the program did not end with 0 within 10 s of SIGTERM"

NOTES="$(tr -d '\r' <"$START/010400N.tav")"
[[ "$NOTES" == "Café ici"*" ok" ]] || fail "the start folder's notes hold '$NOTES'"
[ -f "$START/010400T.tav" ] || fail "no hour file in the start folder: $(ls -A "$START")"
[ "$(ls -A "$SIBLING"; cat "$SIBLING/010400N.tav")" = "$SIBLING_BEFORE" ] \
  || fail "the other folder changed: $(ls -A "$SIBLING")"

echo "PASS foreign_folder_name"
