#!/usr/bin/python3
"""The torture checker against a recorded run (record/: a real run of seed 1, 20 operations),
unchanged and with one fault put in: it must pass the one and fail every other.
  checker_test.py"""
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no cache in the source tree
import checker  # noqa: E402

COPY = "310300N.sync-conflict-20261213-190156-ZZVWHRY.tav"


def replace(path, old, new):
    with open(path, "rb") as f:
        data = f.read()
    assert old in data, (path, old)
    with open(path, "wb") as f:
        f.write(data.replace(old, new))


def append(path, data):
    with open(path, "ab") as f:
        f.write(data)


# name, what is done to the record, whether the checker must pass
CASES = [
    ("unchanged", lambda r: None, True),
    ("a kept marker gone from one machine's day",
     lambda r: replace(os.path.join(r, "b", "310300N.tav"), b"mk1x3", b"mk1"), False),
    ("a kept marker gone from both machines' copy",
     lambda r: [replace(os.path.join(r, x, COPY), b"mk1x1", b"") for x in "ab"], False),
    ("a marker only in a copy the program does not list",
     lambda r: [os.rename(os.path.join(r, x, COPY), os.path.join(r, x, "310300N.tav.conflict")) for x in "ab"],
     False),
    ("a zero byte in a day the program wrote",
     lambda r: [append(os.path.join(r, x, "290300N.tav"), b"\0") for x in "ab"], False),
    ("the machines differ", lambda r: append(os.path.join(r, "a", "300300N.tav"), b"x\r\n"), False),
    ("a file on one machine only", lambda r: append(os.path.join(r, "b", "020400N.tav"), b"\r\n"), False),
    ("a marker killed before its save may go",
     lambda r: [replace(os.path.join(r, x, "010400N.tav"), b"mk1x6", b"") for x in "ab"]
     + [append(os.path.join(r, "log.jsonl"), b'{"event": "not promised", "marker": "mk1x6", "why": "kill"}\n')],
     True),
]


def main():
    failures = 0
    for name, damage, passes in CASES:
        with tempfile.TemporaryDirectory() as work:
            record = os.path.join(work, "record")
            shutil.copytree(os.path.join(HERE, "record"), record)
            damage(record)
            problems, kept = checker.check(record)
        if kept == 0 or (not problems) != passes:
            failures += 1
            print("FAIL checker_test: %s: %s" % (name, problems or "no problem found"), file=sys.stderr)
        else:
            print("ok %s: %s" % (name, problems[0] if problems else "passes"))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
