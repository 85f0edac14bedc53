#!/usr/bin/env bash
# Files that are not what they seem, in a real X server, as root and as an unprivileged user: a
# day file that is a link to a file elsewhere, a named pipe or a file the user may not read; a
# settings file that is a pipe or a link to /dev/zero; another day whose hour file is a folder;
# a start folder deleted under the program. For each: the window comes, a message box says what
# is wrong (no hang, no crash), the page stays usable, nothing outside the start folder is
# written and nothing inside it is lost. The clock is fixed at 1 April 2000.
#   bash hostile_files.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=hostile_files
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: hostile_files.sh <program> <repo-root>}"
command -v setpriv >/dev/null || fail "setpriv is not installed"
chmod 755 "$WORK"
e2e_ensure_wm

# Its own home, where font caches can be written.
AS_NOBODY=(HOME="$WORK" setpriv --reuid=65534 --regid=65534 --clear-groups)

# Dismisses every message box until the main window stands alone once the program has answered,
# or the program ends; BOXES counts them, MAIN is the main window.
settle() {
  local seen=" " w box main
  BOXES=0
  for _ in $(seq 300); do
    kill -0 "$APP_PID" 2>/dev/null || return 0
    box="" main=""
    for w in $(xdotool search --onlyvisible --name '^Tavel 99$' 2>/dev/null); do
      # Boxes are dialogs; their width follows the message, and may well be the pad's.
      if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG; then box="$w"; else main="$w"; fi
    done
    if [ -n "$box" ]; then
      case "$seen" in *" $box "*) ;; *) seen="$seen$box "; BOXES=$((BOXES + 1)) ;; esac
      # Closing a box is its OK; no key press can stray to another window.
      wmctrl -i -c "$(printf '0x%08x' "$box")" 2>/dev/null
      e2e_poll 10 e2e_unviewable "$box"
    elif [ -z "$main" ]; then
      sleep 0.1
    else
      MAIN="$main"
      # What the program has to tell is up once it has answered; then it stands alone.
      e2e_settle "$MAIN" || continue
      [ -z "$(xdotool search --onlyvisible --name '^Tavel 99$' 2>/dev/null | grep -vx "$MAIN")" ] && return 0
    fi
  done
  fail "$CASE: message boxes kept coming for 30 s"
}

start_case() { # case name, start dir, extra env/command words...
  CASE="$1"
  local start="$2"
  shift 2
  e2e_start "$start" "$CONFIG" "$@"
  MAIN="$(e2e_find_window 'Tavel 99')" || fail "$CASE: no window within 30 s (hung?)"
  settle
  STARTUP_BOXES=$BOXES
  kill -0 "$APP_PID" 2>/dev/null || fail "$CASE: the program ended at start"
}

reported() { # failure text: at least one message box came at start
  [ "$STARTUP_BOXES" -ge 1 ] || fail "$CASE: $1"
}

turn_page() { # clicks the lower right curl of the main window
  local height
  height="$(xdotool getwindowgeometry --shell "$MAIN" | sed -n 's/^HEIGHT=//p')"
  xdotool windowactivate --sync "$MAIN" 2>/dev/null
  xdotool mousemove --window "$MAIN" 366 $((259 + height - 278)) click 1
  e2e_settle "$MAIN"
}

close_main() { # asks the window manager to close, dismisses what comes, waits for the end
  wmctrl -i -c "$(printf '0x%08x' "$MAIN")" || fail "$CASE: wmctrl could not close the window"
  settle
  e2e_wait_exit "$CASE: the program did not end after its close"
}

stop_program() {
  kill -- "-$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  APP_PID=""
}

fresh() { # → START, ELSEWHERE, CONFIG (the About window off), all open to the unprivileged user
  rm -rf "$WORK/case"
  START="$WORK/case/start"
  ELSEWHERE="$WORK/case/elsewhere"
  CONFIG="$WORK/case/config"
  mkdir -p "$START" "$ELSEWHERE"
  e2e_settings "$CONFIG" 1
  printf 'not yours\n' >"$ELSEWHERE/victim"
  chmod -R a+rwX "$WORK/case"
}

# -- a day file that is a link to a file elsewhere, as root and as the unprivileged user --------
for who in root nobody; do
  fresh
  ln -s "$ELSEWHERE/victim" "$START/010400N.tav"
  if [ "$who" = nobody ]; then start_case "link as $who" "$START" "${AS_NOBODY[@]}"
  else start_case "link as $who" "$START"; fi
  reported "the link was not reported"
  turn_page
  close_main
  [ "$(cat "$ELSEWHERE/victim")" = "not yours" ] || fail "$CASE: the file behind the link was written"
  [ -L "$START/010400N.tav" ] || fail "$CASE: the link was replaced"
  [ -f "$START/020400N.tav" ] || fail "$CASE: the page did not turn and save 2 April"
done

# -- a named pipe in place of today's notes ----------------------------------------------------
fresh
mkfifo "$START/010400N.tav"
start_case "pipe for the notes" "$START"
reported "the pipe was not reported"
turn_page
close_main
[ -p "$START/010400N.tav" ] || fail "$CASE: the pipe was replaced"

# -- another day that cannot be read: its notes survive the page turn into it -------------------
fresh
printf 'mine\r\n' >"$START/010400N.tav"
printf 'theirs\r\n' >"$START/020400N.tav"
mkdir "$START/020400T.tav"
start_case "unreadable next day" "$START"
[ "$STARTUP_BOXES" -eq 0 ] || fail "$CASE: a message at start"
turn_page
settle
[ "$BOXES" -eq 1 ] || fail "$CASE: the unreadable day gave $BOXES messages, not one"
close_main
[ "$(tr -d '\r' <"$START/020400N.tav")" = theirs ] || fail "$CASE: 2 April's notes were written over"
[ "$(tr -d '\r' <"$START/010400N.tav")" = mine ] || fail "$CASE: 1 April's notes were lost"

# -- a day file the unprivileged user may not read, in a folder it may write --------------------
fresh
printf 'root only\r\n' >"$START/010400N.tav"
chmod 600 "$START/010400N.tav"
start_case "unreadable file as nobody" "$START" "${AS_NOBODY[@]}"
reported "the unreadable file was not reported"
close_main
[ "$(tr -d '\r' <"$START/010400N.tav")" = "root only" ] || fail "$CASE: the unreadable notes were written over"

# -- the settings file: a pipe, then a link to an endless device ------------------------------
for kind in pipe zero; do
  fresh
  rm -f "$CONFIG/Tavel.ini"
  if [ "$kind" = pipe ]; then mkfifo "$CONFIG/Tavel.ini"; else ln -s /dev/zero "$CONFIG/Tavel.ini"; fi
  printf 'today\r\n' >"$START/010400N.tav"
  start_case "settings file: $kind" "$START"
  reported "not reported"
  # The other start steps ran: the page is today's and shows its note, and it still turns.
  turn_page
  grep -q today "$START/010400N.tav" || fail "$CASE: today's note was lost"
  [ -f "$START/010400T.tav" ] || fail "$CASE: the page did not turn (its save did not come)"
  stop_program
done

# -- a start folder deleted under the program ---------------------------------------------------
fresh
GONE="$WORK/case/gone"
mkdir "$GONE"
CASE="deleted start folder"
(cd "$GONE" && rmdir "$GONE" && exec env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$CONFIG" \
  setsid faketime -f '@2000-04-01 14:35:00' "$PROGRAM") &
APP_PID=$!
MAIN="$(e2e_find_window 'Tavel 99')" || fail "$CASE: no window within 30 s"
settle
[ "$BOXES" -ge 1 ] || fail "$CASE: the missing folder was not told at start"
turn_page
settle
[ ! -e /010400N.tav ] && [ ! -e /020400N.tav ] || fail "$CASE: day files were written in /"
stop_program

echo "PASS hostile_files"
