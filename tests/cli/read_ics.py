#!/usr/bin/python3
"""Reads an iCalendar export with two independent readers, the icalendar package and libical,
and checks that both find the events the day files of export_readers.sh hold."""
import sys

import gi
import icalendar

gi.require_version("ICalGLib", "3.0")
from gi.repository import ICalGLib  # noqa: E402

LONG = "Soirée : " + "très longue entrée avec des accents éèêà, " * 3

# uid → (start as the file writes it, summary, description or None)
EXPECTED = {
    "19991230-notes@tavel99": ("19991230", "Réveillon : acheter huîtres, citrons; champagne",
                               "Réveillon : acheter huîtres, citrons; champagne\nchemin C:\\maison"),
    "19991231-notes@tavel99": ("19991231", "Fête à la maison", "Fête à la maison"),
    "19991231T07-hour@tavel99": ("19991231T070000", "Réveil", None),
    "19991231T20-hour@tavel99": ("19991231T200000", LONG.strip(), None),
    "20000101T09-hour@tavel99": ("20000101T090000", "Brunch, café; thé", None),
}


def fail(message):
    print("FAIL read_ics:", message, file=sys.stderr)
    sys.exit(1)


def check_lines(data):
    if b"\n" in data.replace(b"\r\n", b""):
        fail("a line ends without CR LF")
    for line in data.split(b"\r\n"):
        if len(line) > 75:
            fail("a line of %d octets: %r" % (len(line), line))
        line.decode("utf-8")  # folds never split a character


def with_icalendar(data):
    found = {}
    calendar = icalendar.Calendar.from_ical(data)
    for event in calendar.walk("VEVENT"):
        start = event.decoded("DTSTART")
        if hasattr(start, "tzinfo") and start.tzinfo is not None:
            fail("icalendar: %s is not in floating time" % event["UID"])
        text = start.strftime("%Y%m%dT%H%M%S") if hasattr(start, "hour") else start.strftime("%Y%m%d")
        description = event.get("DESCRIPTION")
        found[str(event["UID"])] = (text, str(event["SUMMARY"]), None if description is None else str(description))
    return found


def with_libical(data):
    found = {}
    calendar = ICalGLib.Component.new_from_string(data.decode("utf-8"))
    if calendar is None:
        fail("libical read nothing")
    if calendar.count_errors() != 0:
        fail("libical found %d errors:\n%s" % (calendar.count_errors(), calendar.as_ical_string()))
    kind = ICalGLib.ComponentKind.VEVENT_COMPONENT
    event = calendar.get_first_component(kind)
    while event is not None:
        start = event.get_dtstart()
        if start.is_utc() or start.get_tzid():
            fail("libical: %s is not in floating time" % event.get_uid())
        text = start.as_ical_string()
        found[event.get_uid()] = (text, event.get_summary(), event.get_description())
        event = calendar.get_next_component(kind)
    return found


def main():
    data = open(sys.argv[1], "rb").read()
    check_lines(data)
    for name, reader in (("icalendar", with_icalendar), ("libical", with_libical)):
        found = reader(data)
        if found != EXPECTED:
            for uid in sorted(set(found) | set(EXPECTED)):
                if found.get(uid) != EXPECTED.get(uid):
                    print("%s: %s\n  read     %r\n  expected %r" % (name, uid, found.get(uid), EXPECTED.get(uid)),
                          file=sys.stderr)
            fail("%s read other events than the day files hold" % name)
    print("PASS read_ics: both readers agree")


main()
