#!/usr/bin/python3
"""Drives the find window with real keys (xdotool) and watches the program through AT-SPI, as
a screen reader would: Ctrl+F opens "Rechercher", the typed word fills the list nearest day
first, Down and Enter turn the page to the second day found.
  find_page.py <program name> <window id> <word> <first day found> <second day found> <page date>"""
import subprocess
import sys

import atspi_support
from atspi_support import walk

PROGRAM, WINDOW, WORD, FIRST, SECOND, PAGE = sys.argv[1:7]


def fail(why):
    atspi_support.fail("find_page", why)


def wait_for(what, find, seconds=30):
    return atspi_support.wait_for("find_page", what, find, seconds)


def starting(app, prefix):
    for node in walk(app):
        node.clearCache()
        if node.name and node.name.startswith(prefix):
            return node
    return None


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


app = wait_for("no application '%s' on the accessibility bus" % PROGRAM,
               lambda: atspi_support.application(PROGRAM))
page = wait_for("the page does not read '%s'" % PAGE, lambda: starting(app, PAGE))
xdotool("windowactivate", "--sync", WINDOW)
xdotool("key", "ctrl+f")
results = wait_for("Ctrl+F showed no list of days found", lambda: starting(app, "Jours trouvés"))
# Typed where the focus is: the query field of the window that Ctrl+F brought up.
xdotool("type", "--delay", "60", WORD)


def items():
    results.clearCache()
    names = []
    for i in range(results.childCount):
        child = results.getChildAtIndex(i)
        if child is not None:
            child.clearCache()
            names.append(child.name)
    return names if len(names) >= 2 else None


found = wait_for("the list did not fill", items)
if not (found[0].startswith(FIRST) and found[1].startswith(SECOND)):
    fail("the list reads %s" % found)
xdotool("key", "Down", "Return")
wait_for("the page did not turn to '%s'" % SECOND,
         lambda: page.clearCache() or (page.name or "").startswith(SECOND) or None)
print("find_page: %s, then %s" % (found, SECOND))
