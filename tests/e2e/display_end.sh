#!/usr/bin/env bash
# The display goes away under the program (its X server is killed, as in a crash or a killed
# session): text typed just before, long before a pause in typing would save it, is on disk, and a page left untouched keeps its file as it
# was. Each case runs on an X server of its own, started here, so the shared one survives.
#   bash display_end.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=display_end
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: display_end.sh <program> <repo-root>}"
source "${2:?usage: display_end.sh <program> <repo-root>}/scripts/xvfb.sh"
trap 'e2e_cleanup; xvfb_stop' EXIT

NOTES_NAME=010400N.tav
e2e_settings "$WORK/config" 0

# The display of the case dies: kill -9 of its server (and of the window manager with it).
kill_display() {
  kill -9 "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
}

# Case: name, text already in the file (or ""), text to type at its end (or ""), the notes
# expected on disk (CR LF between lines, the last one's left out).
run_case() {
  local name="$1" before="$2" typed="$3" expected="$4" dir="$WORK/$1"
  mkdir -p "$dir"
  [ -n "$before" ] && printf '%s\r\n' "$before" >"$dir/$NOTES_NAME"
  xvfb_start 150 1024x768x24 || fail "$name: no X server of its own"
  WM_PID=""
  e2e_ensure_wm
  e2e_start "$dir" "$WORK/config"
  e2e_find_program_window "$name"
  wait_for_window_ready "$WINDOW"
  xdotool mousemove --window "$WINDOW" 90 170 click 1
  if [ -n "$typed" ]; then
    xdotool key ctrl+End
    xdotool type --delay 30 "$typed"
    # The display dies as soon as the program has read the keys.
    e2e_settle "$WINDOW"
    # A save after a pause in typing would make this case prove nothing.
    grep -q "$typed" "$dir/$NOTES_NAME" 2>/dev/null && fail "$name: saved before the display ended"
  fi
  kill_display
  for _ in $(seq 100); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$PID" 2>/dev/null && fail "$name: the program outlived its display by 10 s"
  wait "$APP_PID" 2>/dev/null
  APP_PID=""
  [ -n "$WM_PID" ] && wait "$WM_PID" 2>/dev/null
  WM_PID=""
  [ -f "$dir/$NOTES_NAME" ] && [ "$(cat "$dir/$NOTES_NAME")" = "$expected"$'\r' ] \
    || fail "$name: the notes hold '$(head -c 100 "$dir/$NOTES_NAME" 2>&1)', not '$expected'"
}

run_case typed "" "Tape avant la fin" "Tape avant la fin"
run_case appended "Deja la" "et ajoute" $'Deja la\r\net ajoute'
run_case untouched "Rien change" "" "Rien change"

echo "PASS display_end"
