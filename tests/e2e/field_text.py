#!/usr/bin/python3
"""Waits until a text field of one running program, found by its process id and its accessible
name (an hour field is named by its hour, "14:00"), holds the wanted text, as a screen reader
reads it; exits 1 with what the field held when the time is up.
  field_text.py <process id> <field name> <wanted text> <seconds>"""
import sys
import time

import atspi_support
from atspi_support import walk

PID, FIELD, WANTED, SECONDS = int(sys.argv[1]), sys.argv[2], sys.argv[3], float(sys.argv[4])


def field():
    for app in atspi_support.applications():
        try:
            if app.get_process_id() != PID:
                continue
            for node in walk(app):
                if node.name == FIELD and node.getRoleName() == "text":
                    return node
        except Exception:
            continue
    return None


deadline = time.monotonic() + SECONDS
held = None
while time.monotonic() < deadline:
    node = field()
    if node is not None:
        try:
            text = node.queryText()
            held = text.getText(0, text.characterCount)
        except Exception:
            held = None
        if held is not None and WANTED in held:
            sys.exit(0)
    time.sleep(0.1)
atspi_support.fail("field_text", "the field %r of process %d never held %r; it holds %r" % (FIELD, PID, WANTED, held))
