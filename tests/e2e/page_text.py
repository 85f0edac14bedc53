#!/usr/bin/python3
"""Watches the notes memo of one running program, found by its process id on the accessibility
bus, as a screen reader reads it. Prints "ready" once the memo is found, then, when the memo holds
the wanted text, the wall-clock time of that moment in milliseconds; exits 1 with what the memo
held when the time is up. With "description" it watches the memo's accessible description instead,
where the page says that the day has another version.
  page_text.py <process id> <wanted text> <seconds> [description]"""
import sys
import time

import pyatspi

PID, WANTED, SECONDS = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
DESCRIPTION = len(sys.argv) > 4 and sys.argv[4] == "description"


def fail(why):
    print("FAIL page_text: " + why, file=sys.stderr)
    sys.exit(1)


def walk(node, depth=0):
    if node is None or depth > 12:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def memo():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        # A window or an application may go away during the walk: look again later.
        try:
            app = desktop.getChildAtIndex(i)
            if app is None or app.get_process_id() != PID:
                continue
            for node in walk(app):
                if node.name == "Notes" and node.getRoleName() == "text":
                    return node
        except Exception:
            continue
    return None


def text_of(node):
    if DESCRIPTION:
        return node.description or ""
    text = node.queryText()
    return text.getText(0, text.characterCount)


deadline = time.monotonic() + SECONDS
node = None
while node is None:
    node = memo()
    if node is None:
        if time.monotonic() > deadline:
            fail("no memo of process %d on the accessibility bus" % PID)
        time.sleep(0.2)
print("ready", flush=True)

held = ""
while time.monotonic() < deadline:
    held = text_of(node)
    if WANTED in held:
        print(int(time.time() * 1000), flush=True)
        sys.exit(0)
    time.sleep(0.05)
fail("the memo of process %d never held %r; it holds %r" % (PID, WANTED, held))
