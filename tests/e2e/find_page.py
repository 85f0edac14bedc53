#!/usr/bin/python3
"""Drives the find window with real keys (xdotool) and watches the program through AT-SPI, as
a screen reader would: Ctrl+F opens "Rechercher", the typed word fills the list nearest day
first, Down and Enter turn the page to the second day found.
  find_page.py <program name> <window id> <word> <first day found> <second day found> <page date>"""
import subprocess
import sys
import time

import pyatspi

PROGRAM, WINDOW, WORD, FIRST, SECOND, PAGE = sys.argv[1:7]


def fail(why):
    print("FAIL find_page: " + why, file=sys.stderr)
    sys.exit(1)


def wait_for(what, find, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    fail(what)


def walk(node, depth=0):
    if node is None or depth > 14:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == PROGRAM:
            return app
    return None


def starting(app, prefix):
    for node in walk(app):
        node.clearCache()
        if node.name and node.name.startswith(prefix):
            return node
    return None


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


app = wait_for("no application '%s' on the accessibility bus" % PROGRAM, application)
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
         lambda: page.clearCache() or (page.name or "").startswith(SECOND))
print("find_page: %s, then %s" % (found, SECOND))
