#!/usr/bin/env bash
# The program in a Wayland session, started as the desktop entry starts it (its launcher): under
# the weston compositor, shown in a window of the real X server, it runs through XWayland, shows
# the page, turns it by a key and saves the day when it ends. Then the same without XWayland, on
# Wayland itself. Keys reach the compositor through its window, as a user's would.
#   bash wayland.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=wayland
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: wayland.sh <program> <repo-root>}"
SRC="${2:?usage: wayland.sh <program> <repo-root>}"
command -v weston >/dev/null || fail "weston is not installed"
command -v Xwayland >/dev/null || fail "Xwayland is not installed (xwayland)"
OUTER="$DISPLAY"
WESTON_PID=""
cleanup() {
  [ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null && wait "$WESTON_PID" 2>/dev/null
  e2e_cleanup
}
trap cleanup EXIT

# The launcher and the program side by side, as installed.
mkdir -p "$WORK/bin"
cp "$SRC/packaging/tavel99-launch" "$PROGRAM" "$WORK/bin/"
export XDG_RUNTIME_DIR="$WORK/runtime" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" HOME="$WORK"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
e2e_settings "$XDG_CONFIG_HOME" 1
NOTES="$XDG_DATA_HOME/tavel99/notes"
e2e_ensure_wm

# No on-screen keyboard, no panel: the page alone on the compositor's desktop.
start_weston() { # xwayland true|false → WESTON_PID, WAYLAND_DISPLAY, and XWAYLAND_DISPLAY when asked
  printf '[core]\nxwayland=%s\n[input-method]\npath=\n[shell]\npanel-position=none\n' "$1" >"$WORK/weston.ini"
  export WAYLAND_DISPLAY="tavel-e2e-$$-$1"
  DISPLAY="$OUTER" weston --config="$WORK/weston.ini" --backend=x11-backend.so --socket="$WAYLAND_DISPLAY" \
    --width=640 --height=480 >"$WORK/weston-$1.log" 2>&1 &
  WESTON_PID=$!
  XWAYLAND_DISPLAY=""
  for _ in $(seq 100); do
    kill -0 "$WESTON_PID" 2>/dev/null || fail "weston ended: $(tail -n 5 "$WORK/weston-$1.log")"
    if [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]; then
      [ "$1" = false ] && return 0
      XWAYLAND_DISPLAY="$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$WORK/weston-$1.log")"
      [ -n "$XWAYLAND_DISPLAY" ] && return 0
    fi
    sleep 0.1
  done
  fail "weston did not open its socket within 10 s: $(tail -n 5 "$WORK/weston-$1.log")"
}

stop_weston() {
  kill "$WESTON_PID" 2>/dev/null
  wait "$WESTON_PID" 2>/dev/null
  WESTON_PID=""
}

# Keys go to the compositor's window in the real X server, which hands them to its focused client.
compositor_focus() {
  local window
  window="$(DISPLAY="$OUTER" xdotool search --class '^Weston Compositor$' 2>/dev/null | head -n 1)"
  [ -n "$window" ] || fail "no window of the compositor on $OUTER"
  DISPLAY="$OUTER" xdotool windowactivate --sync "$window" 2>/dev/null || DISPLAY="$OUTER" xdotool windowfocus "$window"
}

# Where the inside of the red date box is on the real screen ("x y"), once the compositor shows
# the page: the one red patch of its size (62 x 56 pixels inside its white border).
date_box() {
  DISPLAY="$OUTER" import -window root "$WORK/screen.png" 2>/dev/null || return 0
  convert "$WORK/screen.png" -fuzz 5% -fill black +opaque '#ff0000' -fill white -opaque '#ff0000' \
    -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null \
    | sed -n 's/.* 62x56+\([0-9]*\)+\([0-9]*\) .*\(255,255,255\|gray(255)\).*/\1 \2/p' | head -n 1
}

# Dark pixels in the first lines of the notes memo (pad x 18 to 137, y 85 to 114), from the box.
memo_ink() { # x, y of the box
  DISPLAY="$OUTER" import -window root "$WORK/memo.png" 2>/dev/null || { echo 0; return; }
  convert "$WORK/memo.png" -crop "120x30+$(($1 - 83))+$(($2 + 66))" +repage -threshold 50% -negate \
    -format '%[fx:int(mean*w*h)]' info: 2>/dev/null || echo 0
}

# The page's window takes keys only once the compositor has activated it, which nothing outside
# shows: the first letters of the note are typed until they appear.
type_note() { # x, y of the box
  local ink
  for _ in $(seq 50); do
    DISPLAY="$OUTER" xdotool key W W
    ink="$(memo_ink "$1" "$2")"
    [ "$ink" -gt 30 ] && { DISPLAY="$OUTER" xdotool key --delay 50 a y l a n d; return 0; }
    sleep 0.2
  done
  fail "nothing typed appeared in the notes memo"
}

wait_for_file() { # file, what failed
  for _ in $(seq 100); do
    [ -f "$1" ] && return 0
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended: $2"
    sleep 0.1
  done
  fail "$2"
}

run_session() { # how (XWayland|Wayland), platform plugin expected, day files left at the end
  local how="$1" plugin="$2" first="$3" next="$4" box="" maps x y
  rm -rf "$NOTES"
  # In a process group of its own, so the cleanup reaches it behind faketime.
  # The session's X display is XWayland's, or none at all.
  (cd "$WORK" && exec env -u QT_QPA_PLATFORM -u DISPLAY ${XWAYLAND_DISPLAY:+DISPLAY=$XWAYLAND_DISPLAY} \
    setsid faketime -f "@$first 14:35:00" "$WORK/bin/tavel99-launch") &
  APP_PID=$!
  for _ in $(seq 300); do
    kill -0 "$APP_PID" 2>/dev/null || fail "$how: the program ended at start"
    box="$(date_box)"
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "$how: the page did not appear on the compositor within 30 s"
  read -r x y <<<"$box"
  maps="$(cat "/proc/$(pgrep -x -g "$APP_PID" tavel99 | head -n 1)/maps" 2>/dev/null)"
  grep -q "$plugin" <<<"$maps" || fail "$how: the program does not run on $plugin"

  # A click in the notes memo (pad 90, 170); a note, then the next day by its key.
  compositor_focus
  DISPLAY="$OUTER" xdotool mousemove "$((x - 11))" "$((y + 151))" click 1
  type_note "$x" "$y"
  DISPLAY="$OUTER" xdotool key alt+Right
  wait_for_file "$NOTES/${first:8:2}${first:5:2}${first:2:2}N.tav" "$how: the key did not turn the page"
  grep -q Wayland "$NOTES/${first:8:2}${first:5:2}${first:2:2}N.tav" || fail "$how: the note was not saved: $(head -c 300 "$NOTES/${first:8:2}${first:5:2}${first:2:2}"*.tav | od -c | head)"
  # Quitter, from the menu bar: the day shown now is saved at the end.
  DISPLAY="$OUTER" xdotool key alt+q
  for _ in $(seq 100); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$APP_PID" 2>/dev/null && fail "$how: the program did not end on Alt+Q"
  wait "$APP_PID" || fail "$how: the program ended with status $?"
  APP_PID=""
  [ -f "$NOTES/${next}N.tav" ] || fail "$how: the day shown at the end was not saved: $(ls -A "$NOTES")"
  echo "$how: page shown, turned by Alt+Right, day saved at the end"
}

start_weston true
run_session XWayland libqxcb.so 2000-04-01 020400
stop_weston
start_weston false
unset XWAYLAND_DISPLAY
run_session Wayland libqwayland 2000-05-01 020500
stop_weston
echo "PASS wayland"
