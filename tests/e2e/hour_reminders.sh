#!/usr/bin/env bash
# Reminders at the hour against a real notification server (dunst) on the test's own session bus
# and X display. The clock starts just before 15:00 on 1 April 2000, whose 15:00 field holds text
# with markup characters: exactly one notification shows it, as plain text, under the page's
# label; a change of the field within the hour replaces it; a click brings the window forward on
# today's page. Switched off from the menu, the next hour shows none. The bus is watched too.
#   bash hour_reminders.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=hour_reminders
if [ -z "${TAVEL_REMINDERS_OWN_BUS:-}" ]; then
  command -v dbus-run-session >/dev/null || { echo "FAIL $NAME: dbus-run-session is not installed" >&2; exit 1; }
  TAVEL_REMINDERS_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/support.sh"
e2e_begin "${1:?usage: hour_reminders.sh <program> <repo-root>}"
for tool in dunst dunstctl dbus-monitor dbus-send; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (bash scripts/setup.sh installs it)"
done
PY=/usr/bin/python3

SERVER_PID="" MONITOR_PID=""
reminders_cleanup() {
  [ -n "$MONITOR_PID" ] && kill "$MONITOR_PID" 2>/dev/null
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
  e2e_cleanup
}
trap reminders_cleanup EXIT

# The server reads markup in bodies, so text that is not escaped would be taken for markup.
cat >"$WORK/dunstrc" <<'CONF'
[global]
    font = Monospace 8
    markup = full
[urgency_normal]
    timeout = 0
CONF
dunst -config "$WORK/dunstrc" >"$WORK/dunst.log" 2>&1 &
SERVER_PID=$!
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q true
}
for _ in $(seq 100); do owned && break; sleep 0.1; done
owned || fail "dunst did not take the notification service: $(head -c 300 "$WORK/dunst.log")"

# The second witness: every request that reaches the bus.
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
  >"$WORK/monitor.log" 2>&1 &
MONITOR_PID=$!
for _ in $(seq 50); do grep -q NameAcquired "$WORK/monitor.log" 2>/dev/null && break; sleep 0.1; done

notify_count() { grep -c 'member=Notify' "$WORK/monitor.log"; }
wait_notify_count() { # count, seconds
  for _ in $(seq $(($2 * 10))); do
    [ "$(notify_count)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# The server's own account: what it shows now, closed into its history, as "appname|summary|body"
# lines with the body's markup read back to text.
none_displayed() { [ "$(dunstctl count displayed)" -eq 0 ]; }
some_displayed() { [ "$(dunstctl count displayed)" -ge 1 ]; }
shown_by_server() {
  dunstctl close-all
  e2e_wait_until "dunst closing its notifications" 10 none_displayed
  dunstctl history | "$PY" -c '
import html, json, sys
for n in json.load(sys.stdin)["data"][0]:
    print("%s|%s|%s" % (n["appname"]["data"], n["summary"]["data"], html.unescape(n["body"]["data"])))'
}

START_DIR="$WORK/start"
mkdir -p "$START_DIR"
e2e_settings "$WORK/config" 1
# The main window's first hour is 7: row 9 is 15:00, row 10 16:00.
TEXT='Appeler Anna <b>&</b> "Bob"'
hours_file() { # row, text
  local i
  for i in $(seq 17); do
    if [ "$i" -eq "$1" ]; then printf '%s\r\n' "$2"; else printf '\r\n'; fi
  done
}
hours_file 9 "$TEXT" >"$START_DIR/010400T.tav"

e2e_ensure_wm
STARTED=$(date +%s)
E2E_CLOCK='2000-04-01 14:59:40' e2e_start "$START_DIR" "$WORK/config" QT_LOGGING_RULES='tavel.timing.debug=true' \
  2>"$WORK/app.log"
e2e_find_program_window "first start"
[ $(($(date +%s) - STARTED)) -lt 18 ] || fail "the window took too long to leave time before the hour"
read -r _ HEIGHT < <(xdotool getwindowgeometry --shell "$WINDOW" | awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w, h}')
MENU=$((HEIGHT - 278))

# 1. The hour comes: one request, the page's label, the text as it was typed.
wait_notify_count 1 40 || fail "no notification within 20 s of 15:00: $(tail -c 400 "$WORK/app.log")"
grep -A12 'member=Notify' "$WORK/monitor.log" >"$WORK/first.txt"
grep -q 'string "Tavel 99"' "$WORK/first.txt" || fail "not the program's name: $(cat "$WORK/first.txt")"
grep -q 'string "15:00"' "$WORK/first.txt" || fail "not the page's label: $(cat "$WORK/first.txt")"
grep -qF 'string "Appeler Anna &lt;b&gt;&amp;&lt;/b&gt; "Bob""' "$WORK/first.txt" \
  || fail "the body is not escaped text: $(cat "$WORK/first.txt")"
DELAY="$(sed -n 's/.*reminder of 15:00 requested \([0-9]*\) ms after the hour.*/\1/p' "$WORK/app.log")"
[ -n "$DELAY" ] || fail "no timing line: $(tail -c 400 "$WORK/app.log")"
e2e_poll 10 some_displayed
[ "$(dunstctl count displayed)" -eq 1 ] || fail "dunst shows $(dunstctl count displayed) notifications, not 1"

# 2. The field changed within the hour: the same notification, replaced at the next minute.
wait_for_window_ready "$WINDOW"
xdotool mousemove --window "$WINDOW" 300 $((14 * 9 + 12 + MENU)) click 1
xdotool key End type --delay 30 " 2"
wait_notify_count 2 75 || fail "the changed entry was not shown within the next minute"
# A request made with it would be on the bus once the program has answered; one made later
# fails the count at the end.
e2e_settle "$WINDOW"
[ "$(notify_count)" -eq 2 ] || fail "$(notify_count) requests, not 2"
grep -A2 'member=Notify' "$WORK/monitor.log" | tail -n 1 | grep -qx ' *uint32 0' \
  && fail "the change did not replace the first notification"
[ "$(dunstctl count displayed)" -eq 1 ] || fail "dunst shows $(dunstctl count displayed) notifications, not 1"

# 3. A click on it: the window comes forward on today's page, from another day and minimized.
xdotool key alt+Right
e2e_settle "$WINDOW"
xdotool windowminimize --sync "$WINDOW"
dunstctl action 0
for _ in $(seq 50); do
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$WINDOW" ] && break
  sleep 0.1
done
[ "$(xdotool getactivewindow)" = "$WINDOW" ] || fail "a click on the notification did not bring the window forward"
SHOWN="$(shown_by_server)"
[ "$SHOWN" = "Tavel 99|15:00|$TEXT 2" ] || fail "dunst showed: $SHOWN"
# What is typed now lands on 1 April.
xdotool mousemove --window "$WINDOW" 90 $((170 + MENU)) click 1
xdotool type --delay 30 "apres le clic"
wmctrl -i -c "$(printf '0x%08x' "$WINDOW")" || fail "wmctrl could not ask the window to close"
e2e_wait_exit "the program did not end within 10 s of the close request"
grep -q "apres le clic" "$START_DIR/010400N.tav" 2>/dev/null || fail "the click did not bring today's page back"

# 4. Switched off from the menu, the next hour shows nothing; the choice is in its own file.
hours_file 10 "Seize heures" >"$START_DIR/010400T.tav"
STARTED=$(date +%s)
E2E_CLOCK='2000-04-01 15:59:40' e2e_start "$START_DIR" "$WORK/config" 2>>"$WORK/app.log"
e2e_find_program_window "second start"
[ $(($(date +%s) - STARTED)) -lt 15 ] || fail "the window took too long to leave time before the hour"
wait_for_window_ready "$WINDOW"
# "O&ptions", then "&Rappels à l'heure".
xdotool key --delay 200 alt+p r
for _ in $(seq 50); do grep -q 'actifs=0' "$WORK/config/tavel99.ini" 2>/dev/null && break; sleep 0.1; done
grep -q 'actifs=0' "$WORK/config/tavel99.ini" 2>/dev/null || fail "the menu item did not switch reminders off"
# Past 16:00 on the program's clock: the minute tick that would remind marks the 16:00 row,
# whose paint comes after the tick's every handler.
red_share() { # x y w h → percent
  import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null || return 1
  convert "$WORK/shot.png" -crop "$3x$4+$1+$(($2 + MENU))" +repage \
    -fx '(r>0.6 && g<0.45 && b<0.45) ? 1 : 0' -format '%[fx:round(100*mean)]' info:
}
sixteen_marked() { [ "$(red_share 216 146 32 11)" -ge 3 ] && [ "$(red_share 216 132 32 11)" -eq 0 ]; }
e2e_wait_until "the 16:00 row marked on the program's clock" 60 sixteen_marked
e2e_settle "$WINDOW"
[ "$(notify_count)" -eq 2 ] || fail "a notification was asked for with reminders off"
[ "$(dunstctl count displayed)" -eq 0 ] || fail "dunst shows a notification with reminders off"
cmp -s <(printf '[Propri\xe9t\xe9s]\r\napropos=1\r\n') "$WORK/config/Tavel.ini" || fail "Tavel.ini changed"
kill -TERM "$PID"
e2e_wait_exit "the program did not end within 10 s of SIGTERM"

echo "PASS $NAME (delay from the hour to the request: $DELAY ms)"
