"""What the real-window tests' screen-reader scripts share: the program found on the
accessibility bus, its parts walked, and waiting for what a reader expects to see."""
import sys
import time

import pyatspi


def fail(who, why):
    print("FAIL %s: %s" % (who, why), file=sys.stderr)
    sys.exit(1)


def wait_for(who, what, find, seconds=30):
    """What find() returns once it is not None; fails with what when the time is up."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    fail(who, what)


def walk(node, depth=0):
    """node and its parts, deep enough for a dialog's list inside its window."""
    if node is None or depth > 14:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def applications():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        # An application may end while it is asked for.
        try:
            app = desktop.getChildAtIndex(i)
        except Exception:
            continue
        if app is not None:
            yield app


def application(name):
    """The running application of that name, or None."""
    return next((app for app in applications() if app.name == name), None)
