#!/usr/bin/python3
"""Judges a torture run's record: log.jsonl (what driver.py typed and wrote, and what the programs
promised to keep) and a/ and b/, the two notes folders as they stood once both machines had
settled. Exits 1 and says why when:
  - a promised marker is in no file the user sees on a machine: the day files, and the conflict
    copies the program lists beside a day (by their names, at most 1 MiB: larger ones raise no
    bar); a marker found only in another file (a save's leftover, a recovered copy) is named;
  - a file cannot be read as the program reads day files: over 1 MiB, or a zero byte or a
    UTF-16/32 byte-order mark that the third writer did not put there itself;
  - a file beside a day looks like a copy of it, holds a line the day lacks, and is one the
    program does not list;
  - the two folders differ in names or bytes (the synchronisers' own files aside).
The files are judged rather than the pages read back: a day's page shows its file, and the bar
shows every copy the name rules list, both of which the program's own tests prove; reading 60
pages over AT-SPI would cost more than the whole run.
  checker.py <record>"""
import hashlib
import json
import os
import re
import sys

BOUND = 1024 * 1024
DAY = r"\d{6}[NT]"
DAY_FILE = re.compile(r"^(%s)\.tav$" % DAY, re.I)
COPY_NAMES = [
    re.compile(r"^(%s)\.sync-conflict-\d{8}-\d{6}-[0-9A-Z]{7}\.tav$" % DAY, re.I),
    re.compile(r"^(%s) \(conflicted copy \d{4}-\d{2}-\d{2} \d{6}\)\.tav$" % DAY, re.I),
    re.compile(r"^(%s) \(.+'s conflicted copy \d{4}-\d{2}-\d{2}\)\.tav$" % DAY, re.I),
]
SYNCHRONISER = re.compile(r"^(\.stfolder|\.stversions|\.stignore|\.syncthing\..*\.tmp|~syncthing~.*\.tmp)$")
LOOKS_LIKE_COPY = re.compile(r"conflict|\.recovered", re.I)
TRACE = {}
TRACED = []  # whether the log traces the markers at all
BOMS = (b"\xff\xfe", b"\xfe\xff", b"\x00\x00\xfe\xff")


def read_log(path):
    promised, not_promised, written = {}, set(), set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            entry = json.loads(line)
            if entry["event"] == "where":
                TRACED.append(True)
                # The trace of a lost marker: its last files, and when it left them.
                last = TRACE.setdefault(entry["marker"], ["", ""])
                if entry["files"]:
                    last[0] = "last in %s at %.1f s" % (", ".join(entry["files"]), entry["t"])
                else:
                    last[1] = ", gone at %.1f s" % entry["t"]
            elif entry["event"] == "promised":
                promised.setdefault(entry["marker"], entry["why"])
            elif entry["event"] == "not promised":
                not_promised.add(entry["marker"])
            elif entry["event"] == "written":
                written.add(entry["sha256"])
    for marker in not_promised:
        promised.pop(marker, None)
    return promised, written


def folder_files(folder):
    files = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if SYNCHRONISER.match(name) or not os.path.isfile(path) or os.path.islink(path):
            continue
        with open(path, "rb") as f:
            files[name] = f.read()
    return files


def shown(name, data):
    """Whether the program shows this file's text: a day's page, or the bar over it."""
    if DAY_FILE.match(name):
        return True
    return len(data) <= BOUND and any(p.match(name) for p in COPY_NAMES)


def holds_more(data, files, name):
    """Whether a copy holds a line that its day lacks (an empty or spent copy hides nothing)."""
    day = DAY_FILE.match(name.split(" ")[0].split(".")[0] + ".tav")
    lines = set(files.get(day.group(0), b"").splitlines()) if day else set()
    return any(line.strip() and line not in lines for line in data.splitlines())


def check(record):
    problems = []
    promised, written = read_log(os.path.join(record, "log.jsonl"))
    folders = {x: folder_files(os.path.join(record, x)) for x in "ab"}
    for x, files in folders.items():
        for name, data in files.items():
            foreign = hashlib.sha256(data).hexdigest() in written
            if len(data) > BOUND:
                problems.append("%s: %s is over 1 MiB (%d bytes)" % (x, name, len(data)))
            if b"\0" in data and not foreign:
                problems.append("%s: %s holds a zero byte nobody wrote there" % (x, name))
            if data.startswith(BOMS) and not foreign:
                problems.append("%s: %s starts with a UTF-16/32 mark nobody wrote there" % (x, name))
            if LOOKS_LIKE_COPY.search(name) and not shown(name, data) and holds_more(data, files, name):
                problems.append("%s: %s is a copy the program does not show" % (x, name))
        visible = b"\n".join(data for name, data in files.items() if shown(name, data))
        hidden = {name: data for name, data in files.items() if not shown(name, data)}
        for marker, why in sorted(promised.items()):
            key = marker.encode()
            if re.search(re.escape(key) + rb"(?!\d)", visible):
                continue
            elsewhere = [name for name, data in hidden.items() if re.search(re.escape(key) + rb"(?!\d)", data)]
            problems.append("%s: %s (kept: %s) is lost%s%s" % (
                x, marker, why, ", only in " + ", ".join(elsewhere) if elsewhere else "",
                " (%s%s)" % tuple(TRACE[marker]) if marker in TRACE else " (never in any file)" if TRACED else ""))
    a, b = folders["a"], folders["b"]
    for name in sorted(set(a) | set(b)):
        if name not in a or name not in b:
            problems.append("only %s holds %s" % ("a" if name in a else "b", name))
        elif a[name] != b[name]:
            problems.append("a and b hold different %s" % name)
    return problems, len(promised)


def main():
    record = sys.argv[1]
    problems, count = check(record)
    for problem in problems:
        print("FAIL checker: " + problem, file=sys.stderr)
    print("checker: %d markers kept, %d problems" % (count, len(problems)))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
