#!/usr/bin/env bash
# The real window with a calendar folder chosen on its command line, Radicale as the server and
# vdirsyncer between them: an hour typed on the page is on the server at its hour after a sync,
# and an event the phone puts on the server at 14:30 shows as "14:30 ..." in the 14:00 field
# after the next sync, read over the accessibility bus.
#   bash calendar_window.sh <path-to-tavel99> <repo-root>
set -uo pipefail
NAME=calendar_window
source "$(dirname "$0")/support.sh"
source "$(dirname "$0")/calendar_support.sh"
e2e_begin "${1:?usage: calendar_window.sh <program> <repo-root>}"
cal_check_tools || { echo "SKIP $NAME: radicale, vdirsyncer, khal and curl are needed (scripts/setup.sh)"; exit 77; }
command -v dbus-run-session >/dev/null || fail "dbus-run-session is not installed (dbus)"
PYTHON=/usr/bin/python3
"$PYTHON" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"

START_DIR="$WORK/notes"
VDIR="$WORK/calendar"
mkdir -p "$START_DIR" "$VDIR"
e2e_settings "$WORK/config" 1
e2e_ensure_wm
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

cal_start "$WORK"
trap 'cal_stop; e2e_cleanup' EXIT
cal_make_calendar tavel
cal_pair "$VDIR"
(cd "$START_DIR" && XDG_CONFIG_HOME="$WORK/config" "$PROGRAM" --calendar-folder "$VDIR") \
  || fail "--calendar-folder refused a writable folder"

cat >"$WORK/dentist.ics" <<ICS
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Phone//EN
BEGIN:VEVENT
UID:dentist-1@phone.example
DTSTAMP:20000401T080000Z
DTSTART:20000401T143000
DTEND:20000401T150000
SUMMARY:Dentiste
END:VEVENT
END:VCALENDAR
ICS

e2e_session_script "$START_DIR"
cat >>"$WORK/session.sh" <<INNER
source "$(dirname "$0")/calendar_support.sh"
CAL_HOME="$CAL_HOME" CAL_URL="$CAL_URL" CAL_VDIRSYNCER="$CAL_VDIRSYNCER" CAL_VDIR="$VDIR"
e2e_find_program_window "calendar"
wait_for_window_ready "\$WINDOW"
read -r _ HEIGHT < <(xdotool getwindowgeometry --shell "\$WINDOW" | awk -F= '/WIDTH/{w=\$2} /HEIGHT/{h=\$2} END{print w, h}')
MENU=\$((HEIGHT - 278))

# Typed in the 09:00 field (the third row), then the focus moves on: the day is saved, its round
# writes the item, and a sync takes it to the server.
xdotool mousemove --window "\$WINDOW" 300 \$((14 * 3 + 12 + MENU)) click 1
xdotool type --delay 30 "Garage"
xdotool key Tab
has_item() { grep -qs '^SUMMARY:Garage' "$VDIR"/*.ics; }
e2e_wait_until "the typed hour in the calendar folder" 20 has_item
cal_sync
[ "\$CAL_UPLOADS" = 1 ] || fail "the sync uploaded \$CAL_UPLOADS items, not 1"
cal_report | tr -d '\r' | grep -q '^DTSTART:20000401T090000\$' || fail "Garage is not at 09:00 on the server"

# The phone's 14:30 event reaches the 14:00 field.
cal_put dentist-1 "$WORK/dentist.ics"
cal_sync
[ "\$CAL_DOWNLOADS" = 1 ] || fail "the sync brought \$CAL_DOWNLOADS items, not 1"
"$PYTHON" "$(dirname "$0")/field_text.py" "\$PID" 14:00 "14:30 Dentiste" 20 || exit 1

# Shown, not published back: the next sync has nothing to upload.
cal_sync
[ "\$CAL_UPLOADS\$CAL_UPDATES" = 00 ] || fail "the event came back to the server (\$CAL_UPLOADS new, \$CAL_UPDATES changed)"
wmctrl -i -c "\$(printf '0x%08x' "\$WINDOW")" || fail "wmctrl could not ask the window to close"
e2e_wait_exit "the program did not end within 10 s of the close request"
INNER
NAME="$NAME" dbus-run-session -- bash "$WORK/session.sh" || exit 1
echo "PASS $NAME"
