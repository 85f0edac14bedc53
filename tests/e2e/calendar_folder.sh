#!/usr/bin/env bash
# The calendar folder with real parts: Radicale serves the calendar, vdirsyncer keeps the folder
# in step with it, curl plays the phone, khal reads the folder; the pad's rounds run through
# calendar_round. Events from the phone reach the page, the pad's entries reach the server, an
# entry the phone changed keeps its attendee and alarm, and a year of entries uploads once.
#   bash tests/e2e/calendar_folder.sh <calendar_round> <source folder>
set -euo pipefail
NAME=calendar_folder
fail() { echo "FAIL $NAME: $*" >&2; exit 1; }
source "$2/tests/e2e/calendar_support.sh"

cal_check_tools || { echo "SKIP $NAME: radicale, vdirsyncer, khal and curl are needed (scripts/setup.sh)"; exit 77; }
ROUND="$(realpath "$1")"
WORK="$(mktemp -d)"
trap 'cal_stop; rm -rf "$WORK"' EXIT
NOTES="$WORK/notes"
VDIR="$WORK/calendar"
mkdir -p "$NOTES" "$VDIR"
DAY=2026-12-14
round() { "$ROUND" round "$NOTES" "$VDIR" 2026-12-01 2027-12-31; }
field() { "$ROUND" show "$NOTES" "$1" | sed -n "s/^$2 //p"; }
expect() { [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"; }

cal_start "$WORK"
cal_make_calendar tavel
cal_pair "$VDIR"
cal_sync

# The phone's event at 14:30 shows in the 14:00 field (field 8 of a column from 7:00).
cat >"$WORK/dentist.ics" <<ICS
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Phone//EN
BEGIN:VEVENT
UID:dentist-1@phone.example
DTSTAMP:20261201T080000Z
DTSTART;TZID=Europe/Paris:20261214T143000
DTEND;TZID=Europe/Paris:20261214T153000
SUMMARY:Dentiste
END:VEVENT
END:VCALENDAR
ICS
cal_put dentist-1 "$WORK/dentist.ics"
cal_sync
expect "$CAL_DOWNLOADS" 1 "items the first sync brought from the server"
round >/dev/null
expect "$(field $DAY 8)" "14:30 Dentiste" "the 14:00 field"

# Typed on the pad: on the server at its hour after a sync, and only once.
"$ROUND" type "$NOTES" $DAY 3 "Garage"
expect "$(round)" "written 1 deleted 0 pages 0" "the round after typing"
cal_sync
expect "$CAL_UPLOADS" 1 "items uploaded after typing"
cal_report | tr -d '\r' | grep -q '^SUMMARY:Garage$' || fail "Garage is not on the server"
cal_report | tr -d '\r' | grep -q '^DTSTART:20261214T090000$' || fail "Garage is not at 09:00 on the server"
expect "$(round)" "written 0 deleted 0 pages 0" "a round with nothing changed"
cal_sync
expect "$CAL_UPLOADS$CAL_UPDATES" 00 "items uploaded with nothing changed"
cal_khal list $DAY 1d | grep -q 'Garage' || fail "khal does not list Garage: $(cal_khal list $DAY 1d)"

# Edited on the pad: the event's attendee and alarm stay as the phone wrote them.
cat >"$WORK/meeting.ics" <<ICS
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Phone//EN
BEGIN:VEVENT
UID:meeting-1@phone.example
DTSTAMP:20261201T080000Z
DTSTART;TZID=Europe/Paris:20261215T100000
DTEND;TZID=Europe/Paris:20261215T110000
SUMMARY:Réunion
ATTENDEE;CN="Bob, the builder";PARTSTAT=ACCEPTED:mailto:bob@example.org
CATEGORIES:Travail,Client
BEGIN:VALARM
ACTION:DISPLAY
DESCRIPTION:Bientôt
TRIGGER:-PT15M
END:VALARM
END:VEVENT
END:VCALENDAR
ICS
cal_put meeting-1 "$WORK/meeting.ics"
cal_sync
round >/dev/null
expect "$(field 2026-12-15 4)" "Réunion" "the 10:00 field"
"$ROUND" type "$NOTES" 2026-12-15 4 "Réunion client"
expect "$(round)" "written 1 deleted 0 pages 0" "the round after editing the meeting"
cal_sync
expect "$CAL_UPDATES" 1 "items updated on the server after the edit"
server="$(cal_get meeting-1 | tr -d '\r')"
grep -q '^SUMMARY:Réunion client$' <<<"$server" || fail "the summary did not change: $server"
for line in 'ATTENDEE;CN="Bob, the builder";PARTSTAT=ACCEPTED:mailto:bob@example.org' \
  'CATEGORIES:Travail,Client' 'TRIGGER:-PT15M' 'DESCRIPTION:Bientôt'; do
  grep -qF -- "$line" <<<"$server" || fail "the server lost '$line': $server"
done

# Deleted on the phone: the field is cleared.
cal_delete dentist-1
cal_sync
round >/dev/null
expect "$(field $DAY 8)" "" "the 14:00 field after the phone deleted the event"

# A year of entries: the first sync uploads each once, the next after a round over every page
# uploads none.
FILL="$WORK/year"
NOTES="$FILL/notes"
VDIR="$FILL/calendar"
mkdir -p "$NOTES" "$VDIR"
cal_make_calendar year
CAL_HOME_SAVED="$CAL_HOME"
CAL_HOME="$FILL"
cal_pair "$VDIR"
"$ROUND" fill "$NOTES" 2027-01-01 1000
expect "$(round)" "written 1000 deleted 0 pages 0" "the first round over a year"
cal_sync
expect "$CAL_UPLOADS" 1000 "items the first sync uploaded"
expect "$(round)" "written 0 deleted 0 pages 0" "the second round over a year"
cal_sync
expect "$CAL_UPLOADS$CAL_UPDATES$CAL_DOWNLOADS" 000 "items the second sync moved"
expect "$(cal_count)" 1000 "events on the server"
CAL_HOME="$CAL_HOME_SAVED"
echo "PASS $NAME"
