#!/usr/bin/python3
"""Reads the running program's page through AT-SPI, as a screen reader does, and turns it by the
next corner's action. Exits 0 when everything was found as expected, 1 with a reason otherwise.
  read_page.py <program name> <date name> <date name after the turn>"""
import sys

import pyatspi

import atspi_support
from atspi_support import walk

PROGRAM, DATE, NEXT_DATE = sys.argv[1:4]


def fail(why):
    atspi_support.fail("read_page", why)


def wait_for(what, find, seconds=30):
    return atspi_support.wait_for("read_page", what, find, seconds)


def named(app, name):
    for node in walk(app):
        if node.name == name:
            return node
    return None


def name_of(node):
    # The library keeps names it was told; ask the program afresh.
    node.clearCache()
    return node.name


app = wait_for("no application '%s' on the accessibility bus" % PROGRAM,
               lambda: atspi_support.application(PROGRAM))
label = wait_for("no part of the program is named '%s'" % DATE, lambda: named(app, DATE))

pad = label.parent
names = [pad.getChildAtIndex(i).name for i in range(pad.childCount)]
roles = [pad.getChildAtIndex(i).getRoleName() for i in range(pad.childCount)]
expected = [DATE, "Jour précédent", "Jour suivant", "Aller à", "Notes"]
if names[:5] != expected:
    fail("the page's first parts are %s, not %s" % (names[:5], expected))
if roles[1:4] != ["push button"] * 3:
    fail("the zones are %s, not push buttons" % roles[1:4])
# After the hour fields come the bar about other versions of the day and their view, hidden
# while the day has none.
shown = [pad.getChildAtIndex(i).getState().contains(pyatspi.STATE_SHOWING) for i in range(pad.childCount)]
if any(shown[5 + 17:]):
    fail("the page shows a bar about other versions of a day that has none")
hours = names[5:5 + 17]
# The main window's column starts at 7:00.
if hours != ["%02d:00" % h for h in range(7, 24)]:
    fail("the hour fields are named %s" % hours)
# 14:35: the eighth field, 14:00, is the current hour.
marked = [pad.getChildAtIndex(5 + i).description for i in range(17)]
if marked[7] != "heure en cours" or any(marked[:7] + marked[8:]):
    fail("the current hour is marked as %s" % marked)

next_corner = pad.getChildAtIndex(2)
action = next_corner.queryAction()
if action.nActions < 1:
    fail("the next corner has no action")
action.doAction(0)
wait_for("the page did not turn: its date reads '%s'" % label.name,
         lambda: True if name_of(label) == NEXT_DATE else None, 10)
print("read_page: %s, then %s" % (DATE, NEXT_DATE))
