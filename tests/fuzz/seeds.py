#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: real day files, settings files, stored forms,
folder names, command lines and socket requests, in corpus/<target>/. The targets that take
several fields read them as libFuzzer's FuzzedDataProvider does: strings from the front, each
ended by a backslash and another byte; small numbers from the back, one byte each. Files named regression-* beside them are inputs that once found a fault; this
script leaves them alone."""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"
SOURCE = HERE.parent.parent


def field(data: bytes) -> bytes:
    return data.replace(b"\\", b"\\\\") + b"\\;"


def write(target: str, name: str, data: bytes) -> None:
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


NOTES = "Réunion à 14h avec Éloïse\nDéjeuner: 12,50 € — œufs\n"
HOURS = ["", "", "café", "", "dentiste 9h30", "", "", "", "", "", "", "", "", "", "", "", "Théâtre"]


def day_files() -> dict:
    crlf = NOTES.replace("\n", "\r\n")
    return {
        "notes-utf8-crlf": crlf.encode("utf-8"),
        "notes-cp1252-crlf": crlf.encode("cp1252"),
        "notes-utf8-lf": NOTES.encode("utf-8"),
        "notes-cp1252-lone-cr": NOTES.replace("\n", "\r").encode("cp1252"),
        "notes-no-final-break": b"Une ligne\r\nsans fin",
        "notes-utf8-bom": b"\xef\xbb\xbf" + crlf.encode("utf-8"),
        "notes-utf16-copy": b"\xff\xfe" + crlf.encode("utf-16-le"),
        "notes-zero-byte": b"avant\r\n\x00apr\xe8s\r\n",
        "notes-mixed-stray-byte": "Été ".encode("utf-8") + b"\xe9t\xe9 \x81\x8d\x8f\x90\x9d\r\n",
        "notes-long-line": ("x" * 20000 + "\r\n").encode(),
        "notes-separators": "a\u2028b\u2029c\r\n".encode("utf-8"),
        "hours-utf8": "\r\n".join(HOURS).encode("utf-8") + b"\r\n",
        "hours-cp1252-too-many": ("\r\n".join(HOURS + ["18", "19"]) + "\r\n").encode("cp1252"),
        "empty": b"",
    }


def main() -> None:
    files = day_files()
    for name, data in files.items():
        write("fuzz_text_lines", name, data)

    # The day page: notes, hours, then the offset from the bound (for fuzz_day_page_at_bound).
    hours = files["hours-utf8"]
    for name, data in files.items():
        if name.startswith("notes") or name == "empty":
            write("fuzz_day_page", name, field(data) + hours + b"\x04")
    for name, offset in (("at-bound", 4), ("past-bound", 5), ("below-bound", 0)):
        for notes in ("notes-utf8-crlf", "notes-cp1252-crlf", "notes-zero-byte"):
            write("fuzz_day_page_at_bound", f"{name}-{notes}", field(files[notes]) + hours + bytes([offset]))

    # Conflict copies: the day's notes and hours, the copies' notes and hours, the two spellings.
    other = "Réunion à 15h\r\nAutre machine\r\n".encode("utf-8")
    other_hours = "\r\n".join(["x"] + HOURS[1:]).encode("cp1252")
    for kinds, name in ((b"\x00\x01", "syncthing-nextcloud"), (b"\x02\x03", "dropbox-own")):
        write("fuzz_conflict_copies", name,
              field(files["notes-utf8-crlf"]) + field(hours) + field(other) + other_hours + kinds[::-1])
    write("fuzz_conflict_copies", "copy-in-cp1252", field(files["notes-utf8-crlf"]) + field(b"")
          + field(files["notes-cp1252-crlf"]) + b"" + b"\x00\x00")
    write("fuzz_conflict_copies", "copy-zero-byte", field(b"a\r\n") + field(b"") + field(files["notes-zero-byte"])
          + files["notes-utf16-copy"] + b"\x01\x00")

    # The settings files, as the program writes them and as editors leave them.
    propr = "[Propriétés]".encode("cp1252")
    inis = {
        "tavel-ini": propr + b"\r\napropos=1\r\n",
        "tavel-ini-utf8-bom": b"\xef\xbb\xbf" + "[Propriétés]\r\napropos=0\r\n".encode("utf-8"),
        "tavel-ini-lf-spaced": propr + b"\n  Apropos = 0x1 \n; note\n",
        "tavel99-ini": b"[Rappels]\r\nactifs=0\r\n",
        "both": b"; r\xe9glages\r\n[Rappels]\r\nactifs=1\r\n\r\n" + propr + b"\r\napropos=0\r\n[Fin]\r\ny=2",
        "empty": b"",
    }
    for name, data in inis.items():
        for choice in (0, 1):
            write("fuzz_ini", f"{name}-{choice}", field(b"") + field(b"") + field(b"1") + data + bytes([choice]))
    write("fuzz_ini", "own-section", field(b"Fen\xeatre") + field(b"Gauche") + field(b" 120 ") + inis["both"] + b"\x02")

    # Stored forms: the program's own animations, and a small one.
    for name in ("floppy.frm", "globe.frm"):
        write("fuzz_stored_form", name, (SOURCE / "resources" / "anim" / name).read_bytes())
    short = lambda text: bytes([len(text)]) + text
    write("fuzz_stored_form", "small", b"TPF0" + short(b"TBmpAnime") + short(b"Anime")
          + short(b"Left") + b"\x02\x0a" + short(b"Caption") + b"\x06" + short(b"abc")
          + short(b"Visible") + b"\x09" + b"\x00\x00")

    names = [
        "060398N.tav", "060398t.TAV", "310199N.tav",
        "060398N.sync-conflict-20261213-101530-ABCDEFG.tav",
        "060398N.sync-conflict-20261212-080000-TAVEL99.tav",
        "060398N (conflicted copy 2026-12-13 101530).tav",
        "060398N (conflicted copy Anne 2026-12-13 101530).tav",
        "060398N_conflict-20261213-101530.tav",
        "060398N (Laptop's conflicted copy 2026-12-13).tav",
        "060398N (Laptop's conflicted copy 2026-12-13 (1)).tav",
        ".stfolder", ".stignore", ".stversions", ".syncthing.060398N.tav.tmp", "~syncthing~060398N.tav.tmp",
        "._sync_1a2b3c.db", ".sync_1a2b3c.db-wal", ".nextcloudsync.log", ".060398N.tav.~1f2e",
        ".dropbox", ".dropbox.cache", ".tavel-save-060398N.tav~k3j9x2", "060398N.tav.recovered",
        "Tavel.ini", "paper.wav", "DOCFR.HLP",
    ]
    for i, name in enumerate(names):
        write("fuzz_sync_names", f"name-{i:02}", name.encode("utf-8"))
    write("fuzz_sync_names", "name-latin1", b"060398N (\xe9t\xe9's conflicted copy 2026-12-13).tav")

    lines = {
        "find": ["--find", "dentiste"],
        "find-words": ["--find", "Réunion", "café"],
        "export-ics": ["--export", "ics", "--from", "2026-12-01", "--to", "2026-12-31"],
        "export-md-file": ["--export", "md", "--from", "2026-12-13", "--to", "2026-12-13", "-o", "jour.md"],
        "export-over-day-file": ["--export", "ics", "--from", "2026-12-13", "--to", "2026-12-13", "-o", "131226n.TAV"],
        "export-all-years": ["--export", "ics", "--from", "0001-01-01", "--to", "9999-12-31"],
        "help": ["--help"],
        "version": ["-v"],
        "toolkit": ["-platform", "xcb", "--find=café"],
        "wrong": ["--export", "pdf", "--from", "2026-02-30"],
    }
    for name, arguments in lines.items():
        write("fuzz_command_line", name, b"\x00".join(a.encode("utf-8") for a in arguments))

    requests = {
        "come-forward": b"come-forward\n",
        "unended": b"come-forward",
        "then-more": b"come-forward\nand more",
        "other": b"hello\n",
        "too-long": b"a" * 300,
    }
    for name, data in requests.items():
        write("fuzz_instance_message", name, data)


if __name__ == "__main__":
    sys.exit(main())
