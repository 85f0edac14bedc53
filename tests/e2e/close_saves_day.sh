#!/usr/bin/env bash
# The real program under a window manager: a note typed into today's page is in the day's files
# after the window manager closes the window. The clock is fixed at 1 April 2000 (and runs on),
# the settings file switches the About window off at exit.
#   bash close_saves_day.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=close_saves_day
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: close_saves_day.sh <program> <repo-root>}"

START_DIR="$WORK/start"
mkdir -p "$START_DIR"
e2e_settings "$WORK/config" 1
e2e_ensure_wm
e2e_start "$START_DIR" "$WORK/config"
WINDOW="$(e2e_find_window 'Tavel 99')" || fail "the window 'Tavel 99' did not appear within 30 s"
wait_for_window_ready "$WINDOW"

# Short enough for one line of the memo, which stores wrapped lines as lines.
NOTE="Dentiste a 15h"
# The notes memo spans x 18..167 and y 85..245 of the pad, below the menu bar.
xdotool mousemove --window "$WINDOW" 90 170 click 1
xdotool type --delay 30 "$NOTE"
e2e_settle "$WINDOW"

wmctrl -i -c "$(printf '0x%08x' "$WINDOW")" || fail "wmctrl could not ask the window to close"
e2e_wait_exit "the program did not end within 10 s of the close request"

NOTES="$START_DIR/010400N.tav"
HOURS="$START_DIR/010400T.tav"
[ -f "$NOTES" ] || fail "no notes file for 1 April 2000 in the start directory: $(ls -A "$START_DIR")"
[ -f "$HOURS" ] || fail "no hour file for 1 April 2000 in the start directory: $(ls -A "$START_DIR")"
grep -q "$NOTE" "$NOTES" || fail "the notes file does not hold the typed note: $(head -c 200 "$NOTES")"
[ "$(wc -l <"$HOURS")" -eq 17 ] || fail "the hour file does not hold 17 lines"

echo "PASS close_saves_day"
