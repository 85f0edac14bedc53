#!/usr/bin/python3
"""Reads Qt's own words in the running program through AT-SPI, as a screen reader does.
  toolkit_words.py folder <program> <accept> <cancel> <look in>
    the folder window's buttons and label, then cancels it by its button's action;
  toolkit_words.py page <program> <memo name> <prior keys> <undo> <cut> <copy> <paste>
    the keys named in the prior corner's description, and the notes' right-click menu."""
import subprocess
import sys

import pyatspi
from gi.repository import GLib

import atspi_support
from atspi_support import walk

MODE, PROGRAM = sys.argv[1:3]


def fail(why):
    atspi_support.fail("toolkit_words", why)


def wait_for(what, find, seconds=30):
    return atspi_support.wait_for("toolkit_words", what, find, seconds)


def parts(app, role):
    """name → part, for the parts of that role, read afresh."""
    found = {}
    for node in walk(app):
        node.clearCache()
        if node.getRoleName() == role and node.name:
            found.setdefault(node.name, node)
    return found


def all_of(app, role, names):
    found = parts(app, role)
    return found if all(name in found for name in names) else None


app = wait_for("no application '%s' on the accessibility bus" % PROGRAM,
               lambda: atspi_support.application(PROGRAM))

if MODE == "folder":
    ACCEPT, CANCEL, LOOK_IN = sys.argv[3:6]
    buttons = wait_for("the folder window has no buttons %s and %s: %s"
                       % (ACCEPT, CANCEL, sorted(parts(app, "push button"))),
                       lambda: all_of(app, "push button", [ACCEPT, CANCEL]))
    if "Cancel" in buttons and CANCEL != "Cancel":
        fail("the folder window still has an English Cancel button")
    wait_for("the folder window has no label '%s': %s" % (LOOK_IN, sorted(parts(app, "label"))),
             lambda: all_of(app, "label", [LOOK_IN]))
    buttons[CANCEL].queryAction().doAction(0)
    print("toolkit_words: folder window %s / %s / %s" % (ACCEPT, CANCEL, LOOK_IN))
    sys.exit(0)



def menu_by_keyboard(open_keys, seconds=30):
    """The names in the popup menu that open_keys bring up. Qt leaves popups out of the tree, so
    the menu is met as a screen reader meets it: by the item that takes the focus."""
    found = []

    def focused(event):
        if event.detail1 == 1 and event.source.getRoleName() == "menu item":
            found.append(event.source.parent)
            pyatspi.Registry.stop()

    def press():
        # Down moves the caret until the menu is up, then focuses its first item.
        subprocess.run(["xdotool", "key", "Down"], check=True)
        return not found

    def give_up():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
    subprocess.run(["xdotool", *open_keys], check=True)
    GLib.timeout_add(300, press)
    GLib.timeout_add(seconds * 1000, give_up)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(focused, "object:state-changed:focused")
    if not found:
        fail("no menu came up")
    menu = found[0]
    # An item's name is its text, then a tab and its keys.
    return [menu.getChildAtIndex(i).name.split("\t")[0] for i in range(menu.childCount)]


MEMO, KEYS = sys.argv[3:5]
MENU = sys.argv[5:9]
memo = wait_for("no notes named '%s'" % MEMO, lambda: parts(app, "text").get(MEMO))
prior = memo.parent.getChildAtIndex(1)
prior.clearCache()
if prior.description != KEYS:
    fail("the prior corner names its keys '%s', not '%s'" % (prior.description, KEYS))
extents = memo.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
x, y = extents.x + extents.width // 2, extents.y + extents.height // 2
# Some text, so that the menu has items to focus.
subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1", "type", "mot"], check=True)
shown = menu_by_keyboard(["click", "3"])
subprocess.run(["xdotool", "key", "Escape"], check=True)
if not all(name in shown for name in MENU):
    fail("the notes' right-click menu reads %s, without %s" % (shown, MENU))
print("toolkit_words: %s; the notes' menu %s" % (KEYS, MENU))
