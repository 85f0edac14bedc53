#!/usr/bin/env bash
# The real program under a window manager: a note typed into today's page is in the day's files
# after the window manager closes the window. The clock is fixed at 1 April 2000 (and runs on),
# the settings file switches the About window off at exit.
#   bash close_saves_day.sh <path-to-tavel99> <repo-root>
set -uo pipefail

PROGRAM="${1:?usage: close_saves_day.sh <program> <repo-root>}"
if [ -z "${DISPLAY:-}" ]; then
  echo "SKIP close_saves_day: DISPLAY is not set"
  exit 0
fi

fail() {
  echo "FAIL close_saves_day: $*" >&2
  exit 1
}

for tool in xdotool wmctrl faketime xprop; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (bash scripts/setup.sh installs it)"
done
[ -x "$PROGRAM" ] || fail "no program at $PROGRAM"
PROGRAM="$(realpath "$PROGRAM")"

START_DIR="$(mktemp -d)"
CONFIG_DIR="$(mktemp -d)"
APP_PID=""
WM_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill -- "-$APP_PID" 2>/dev/null
  # Wait for it, so the next test does not meet a window manager on its way out.
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
  rm -rf "$START_DIR" "$CONFIG_DIR"
}
trap cleanup EXIT

# "Propriétés" in the settings file's single-byte character set.
printf '[Propri\xe9t\xe9s]\r\napropos=1\r\n' >"$CONFIG_DIR/Tavel.ini"

# A close request from the window manager needs one. The root window's mark of a window manager
# outlives it, so the window it names must still exist.
wm_running() {
  local check
  check="$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')"
  [ -n "$check" ] && xprop -id "$check" >/dev/null 2>&1
}
if ! wm_running; then
  command -v openbox >/dev/null || fail "no window manager running and openbox is not installed"
  openbox --sm-disable >/dev/null 2>&1 &
  WM_PID=$!
  for _ in $(seq 100); do
    wm_running && break
    kill -0 "$WM_PID" 2>/dev/null || fail "openbox did not start"
    sleep 0.1
  done
  wm_running || fail "openbox did not take over the display within 10 s"
fi

# Its own process group, so the cleanup reaches the program behind faketime.
(cd "$START_DIR" && exec env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$CONFIG_DIR" \
  setsid faketime -f '@2000-04-01 14:35:00' "$PROGRAM") &
APP_PID=$!

WINDOW=""
for _ in $(seq 60); do
  kill -0 "$APP_PID" 2>/dev/null || fail "the program ended before showing its window"
  WINDOW="$(timeout 0.5 xdotool search --sync --onlyvisible --name '^Tavel 99$' 2>/dev/null | head -n 1)"
  [ -n "$WINDOW" ] && break
done
[ -n "$WINDOW" ] || fail "the window 'Tavel 99' did not appear within 30 s"
sleep 1

# Short enough for one line of the memo, which stores wrapped lines as lines.
NOTE="Dentiste a 15h"
# The notes memo spans x 18..167 and y 85..245 of the pad, below the menu bar.
xdotool windowactivate --sync "$WINDOW" 2>/dev/null || xdotool windowfocus --sync "$WINDOW"
xdotool mousemove --window "$WINDOW" 90 170 click 1
sleep 0.3
xdotool type --delay 30 "$NOTE"
sleep 0.5

wmctrl -i -c "$(printf '0x%08x' "$WINDOW")" || fail "wmctrl could not ask the window to close"

for _ in $(seq 100); do
  kill -0 "$APP_PID" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$APP_PID" 2>/dev/null; then
  TITLES="$(for w in $(xdotool search --onlyvisible --class tavel99 2>/dev/null); do
    printf '"%s" ' "$(xdotool getwindowname "$w")"; done)"
  fail "the program did not end within 10 s of the close request; its windows: ${TITLES:-none}"
fi
wait "$APP_PID"
STATUS=$?
APP_PID=""
[ "$STATUS" -eq 0 ] || fail "the program ended with status $STATUS"

NOTES="$START_DIR/010400N.tav"
HOURS="$START_DIR/010400T.tav"
[ -f "$NOTES" ] || fail "no notes file for 1 April 2000 in the start directory: $(ls -A "$START_DIR")"
[ -f "$HOURS" ] || fail "no hour file for 1 April 2000 in the start directory: $(ls -A "$START_DIR")"
grep -q "$NOTE" "$NOTES" || fail "the notes file does not hold the typed note: $(head -c 200 "$NOTES")"
[ "$(wc -l <"$HOURS")" -eq 17 ] || fail "the hour file does not hold 17 lines"

echo "PASS close_saves_day"
