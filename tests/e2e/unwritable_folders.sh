#!/usr/bin/env bash
# The real program as the unprivileged user nobody (root would ignore the permissions), under a
# window manager, with a start directory it cannot write and settings files it cannot write:
# with nothing typed the page turns and the window closes; typed text keeps the page, is
# reported in one box, and a close asks before losing it ("Non" by default); the settings file
# never keeps the window open.
#   bash unwritable_folders.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=unwritable_folders
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: unwritable_folders.sh <program> <repo-root>}"
e2e_ensure_wm

# The main window is the one 387 pixels wide named "Tavel 99"; any other of that name is a box.
main_window() { # → the id of the main window, or nothing
  local id
  for id in $(xdotool search --onlyvisible --name '^Tavel 99$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" -eq 387 ] && { echo "$id"; return 0; }
  done
}

# One pass over the windows: counting all, then looking for the main one, takes a main window
# that closes in between for a box.
boxes() { # → how many boxes named "Tavel 99" are up beside the main window
  local id geometry count=0
  for id in $(xdotool search --onlyvisible --name '^Tavel 99$' 2>/dev/null); do
    geometry="$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    eval "$geometry"
    [ "$WIDTH" -eq 387 ] || count=$((count + 1))
  done
  echo "$count"
}

wait_box() { # → waits up to 10 s for a box beside the main window, and for it to take the keys
  e2e_poll 10 has_box || return 1
  local id
  for id in $(xdotool search --onlyvisible --name '^Tavel 99$' 2>/dev/null); do
    [ "$id" = "$MAIN" ] || { wait_for_window_ready "$id"; return 0; }
  done
}
has_box() { [ "$(boxes)" -ge 1 ]; }
no_box() { [ "$(boxes)" -eq 0 ]; }

# A start folder that cannot be written is told once at start, perhaps before the main window
# shows: that box is answered, and a second one fails the test.
STARTUP_BOXES=0
answer_start_box() {
  STARTUP_BOXES=$((STARTUP_BOXES + 1))
  [ "$STARTUP_BOXES" -le 1 ] || fail "more than one box at start"
  xdotool key Return
  # Gone before anything is counted again: a box slow to close is not a second one.
  e2e_poll 10 no_box || fail "the box at start did not close on Return"
}

started() { # → sets MAIN and MENU, past any box shown at start
  STARTUP_BOXES=0
  MAIN=""
  for _ in $(seq 60); do
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while starting"
    [ "$(boxes)" -ge 1 ] && answer_start_box
    MAIN="$(main_window)"
    [ -n "$MAIN" ] && break
    sleep 0.5
  done
  [ -n "$MAIN" ] || fail "the main window did not appear"
  # The start's messages come once the window shows, one after the other: once the program has
  # answered, the next is up.
  e2e_wait_until "the window manager's frame around the main window" 10 e2e_managed "$MAIN"
  e2e_settle "$MAIN"
  if [ "$(boxes)" -ge 1 ]; then
    answer_start_box
    e2e_settle "$MAIN"
    [ "$(boxes)" -ge 1 ] && answer_start_box
  fi
  xdotool windowactivate --sync "$MAIN" 2>/dev/null || xdotool windowfocus --sync "$MAIN"
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  MENU=$((HEIGHT - 278))
}

pad() { xdotool mousemove --window "$MAIN" "$1" $(($2 + MENU)); }

type_note() {
  pad 90 170; xdotool click 1
  xdotool type --delay 30 "$1"
}

close_main() {
  wmctrl -i -c "$(printf '0x%08x' "$MAIN")" || fail "wmctrl could not ask the window to close"
}

readonly_start() { # dir
  mkdir -p "$1" && chmod 555 "$1"
}

config_open() { # dir, apropos value: a settings file the program may rewrite
  e2e_settings "$1" "$2"
  chmod 777 "$1" && chmod 666 "$1/Tavel.ini"
}

# 1. A read-only start folder, nothing typed: the page turns and the window closes. Year first
# in the date format, where the stored date of the window's description is no date.
readonly_start "$WORK/ro1"
config_open "$WORK/config1" 1
e2e_start_unprivileged "$WORK/ro1" "$WORK/config1" LANGUAGE= LC_ALL= LANG=hu_HU.UTF-8
started
pad 366 259; xdotool click 1
e2e_settle "$MAIN"
[ "$(boxes)" -eq 0 ] || fail "nothing typed, yet the page turn reported the failed save"
close_main
e2e_wait_exit "nothing typed, yet the window did not close in a read-only start folder"

# 2. Typed text: the turn is refused in one box; the close asks, "Non" keeps the window, "Oui" quits.
readonly_start "$WORK/ro2"
config_open "$WORK/config2" 1
e2e_start_unprivileged "$WORK/ro2" "$WORK/config2" LANGUAGE= LC_ALL= LANG=fr_FR.UTF-8
started
type_note "Perdu"
pad 366 259; xdotool click 1
wait_box || fail "the failed save of typed text was not reported"
e2e_settle "$MAIN"
[ "$(boxes)" -eq 1 ] || fail "one failed save, $(boxes) boxes"
xdotool key Return
e2e_poll 10 no_box
e2e_settle "$MAIN"
[ "$(boxes)" -eq 0 ] || fail "a second box came after the first was closed"
close_main
wait_box || fail "the close did not ask before losing the typed text"
e2e_settle "$MAIN"
[ "$(boxes)" -eq 1 ] || fail "the close question came with $(($(boxes) - 1)) more boxes"
xdotool key Return # the default, "Non"
e2e_poll 10 no_box
e2e_settle "$MAIN"
kill -0 "$APP_PID" 2>/dev/null || fail "'Non' did not keep the window"
[ "$(boxes)" -eq 0 ] || fail "a box stayed after 'Non'"
close_main
wait_box || fail "the second close did not ask"
xdotool key Tab space # from "Non" to "Oui"
e2e_wait_exit "'Oui' did not end the program"

# 3. The settings file: a folder in its place, the box ticked at exit: reported, and closed.
START="$WORK/start3"
mkdir -p "$START" "$WORK/config3/Tavel.ini" && chmod 777 "$START" "$WORK/config3"
e2e_start_unprivileged "$START" "$WORK/config3" LANGUAGE= LC_ALL= LANG=fr_FR.UTF-8
started
close_main
ABOUT="$(e2e_find_window 'A propos')" || fail "the About window was not shown at exit"
wait_for_window_ready "$ABOUT"
xdotool mousemove --window "$ABOUT" 14 368 click 1
xdotool mousemove --window "$ABOUT" 157 326 click 1
wait_box || fail "the failed write of the settings file was not reported"
xdotool key Return
e2e_wait_exit "the settings file kept the window open"

# 4. A read-only settings file that already holds the value: not written, nothing reported.
START="$WORK/start4"
mkdir -p "$START" "$WORK/config4" && chmod 777 "$START"
e2e_settings "$WORK/config4" 1
chmod 444 "$WORK/config4/Tavel.ini" && chmod 555 "$WORK/config4"
e2e_start_unprivileged "$START" "$WORK/config4" LANGUAGE= LC_ALL= LANG=fr_FR.UTF-8
started
close_main
for _ in $(seq 30); do
  kill -0 "$APP_PID" 2>/dev/null || break
  # Once the main window is gone there is nothing beside it to count.
  [ "$(boxes)" -le 0 ] || fail "an unchanged setting in a read-only file was reported"
  sleep 0.1
done
e2e_wait_exit "a read-only settings file kept the window open"
[ -e "$START/010400N.tav" ] || fail "the day was not saved in a writable start folder"

echo "PASS unwritable_folders"
