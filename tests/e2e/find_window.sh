#!/usr/bin/env bash
# The find window in the real program: Ctrl+F, a word typed, the list fills nearest day first,
# Down and Enter turn the page to the day chosen, after saving the day left; the window stays.
# Keys come from xdotool; what the program shows is read over a real accessibility bus.
#   bash find_window.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=find_window
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: find_window.sh <program> <repo-root>}"
command -v dbus-run-session >/dev/null || fail "dbus-run-session is not installed (dbus)"
PYTHON=/usr/bin/python3
"$PYTHON" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"

START_DIR="$WORK/start"
mkdir -p "$START_DIR"
printf 'Plage de S\xe8te\r\n' >"$START_DIR/150400N.tav" # the older single-byte set
printf 'Autre PLAGE\r\n' >"$START_DIR/200300N.tav"
printf 'Rien \xc3\xa0 voir\r\n' >"$START_DIR/100400N.tav"
e2e_settings "$WORK/config" 1
e2e_ensure_wm
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

e2e_session_script "$START_DIR"
cat >>"$WORK/session.sh" <<INNER
"$PYTHON" "$(dirname "$0")/find_page.py" tavel99 "\$WINDOW" plage \
  "Lundi 20 Mars 2000" "Samedi 15 Avril 2000" "Samedi 1 Avril 2000" || exit 1
[ "\$(e2e_count_windows Rechercher)" -eq 1 ] || fail "the find window did not stay open"
wmctrl -i -c "\$(printf '0x%08x' "\$WINDOW")" || fail "wmctrl could not ask the window to close"
e2e_wait_exit "the program did not end within 10 s of the close request"
INNER
NAME="$NAME" dbus-run-session -- bash "$WORK/session.sh" || exit 1

[ -f "$START_DIR/010400N.tav" ] || fail "the day left for the day found was not saved: $(ls -A "$START_DIR")"
grep -q 'Plage de S' "$START_DIR/150400N.tav" || fail "the day found lost its notes: $(cat "$START_DIR/150400N.tav")"
echo "PASS $NAME"
