#!/usr/bin/python3
"""Watches the notes memo of one running program, found by its process id on the accessibility
bus, as a screen reader reads it. Prints "ready" once the memo is found, then, when the memo holds
the wanted text, the wall-clock time of that moment in milliseconds; exits 1 with what the memo
held when the time is up. With "description" it watches the memo's accessible description instead,
where the page says that the day has another version.
  page_text.py <process id> <wanted text> <seconds> [description]"""
import sys
import time

import atspi_support
from atspi_support import walk

PID, WANTED, SECONDS = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
DESCRIPTION = len(sys.argv) > 4 and sys.argv[4] == "description"


def fail(why):
    atspi_support.fail("page_text", why)


def memo():
    for app in atspi_support.applications():
        # A window or an application may go away during the walk: look again later.
        try:
            if app.get_process_id() != PID:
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
