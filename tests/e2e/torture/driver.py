#!/usr/bin/python3
"""A seeded, replayable mix of what two users, two synchronisers and the machines around them do
to one notes folder kept in step on two machines ("a" and "b"). Runs as the user of the programs
and synchronisers, on a session bus of its own (the pages are found over AT-SPI). Every text it
types or writes carries a unique marker, logged with where it went and whether the program
promised to keep it; checker.py judges the folders against that log.

  driver.py --seed N --ops M --record DIR

The environment gives PROGRAM and what sync_support.sh's sync_start set (SYNC_*).

What a program promises (from its saving rules), and so what a kill -9 may take:
  - the day is written 2 s after the last key (PAUSE_S), when the window loses activation, when
    the page turns or the date dialog opens, and on SIGTERM;
  - a marker counts as kept once one of those moments is MARGIN_S behind it (the save itself
    needs time on a loaded machine);
  - a kill -9 before that takes the markers typed since the last such moment: they are logged
    as not promised and the checker asks nothing of them;
  - a marker the page never showed (the keys went elsewhere) is not promised either;
  - "Écarter" is the user's own deletion: the markers found only in that day's copies on that
    machine when it is pressed are no longer promised; so is "Le fichier" for the markers that
    leave the page when it is pressed and are in no file of that machine.
A question left unanswered changes none of this: the typed text must reach some file.
"""
import argparse
import glob
import hashlib
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time
import urllib.error
import urllib.request

PAUSE_S = 2.0
MARGIN_S = 1.5
BASE_CLOCK = 954599700  # 1 April 2000 14:35:00 UTC, the clock of every other real-window test
DAY_S = 86400
# Days the writer fills with a zero byte; no page goes there, so no one types on a cut day.
ZERO_DAYS = (20, 21)
CLOCK_OFFSETS = (0, 0, 5 * 3600, -DAY_S, DAY_S)


def day_name(offset, letter="N"):
    t = time.gmtime(BASE_CLOCK + offset * DAY_S)
    return "%02d%02d%02d%s.tav" % (t.tm_mday, t.tm_mon, t.tm_year % 100, letter)


class Log:
    def __init__(self, path):
        self.file = open(path, "w", encoding="utf-8")
        self.started = time.monotonic()

    def write(self, **entry):
        entry["t"] = round(time.monotonic() - self.started, 3)
        self.file.write(json.dumps(entry, ensure_ascii=True) + "\n")
        self.file.flush()


class Machine:
    def __init__(self, name, folder, config, x):
        self.name, self.folder, self.config, self.x = name, folder, config, x
        self.process = None  # faketime's, whose child is the program
        self.pid = None
        self.window = None
        self.clock_offset = 0
        self.day = 0  # the page, in days from 1 April 2000
        self.unsaved = []  # markers typed since the last save moment
        self.saving = []  # (time of the save moment, markers)
        self.last_key = 0.0
        self.nodes = {}
        self.field_use = {}

    def today(self):
        return (self.clock_offset + 14 * 3600 + 35 * 60) // DAY_S


class Syncthing:
    def __init__(self, name):
        up = name.upper()
        self.name = name
        self.home = os.environ["SYNC_%s_HOME" % up]
        self.gui = os.environ["SYNC_%s_GUI" % up]
        self.pid = int(os.environ["SYNC_%s_PID" % up])
        self.peer = os.environ["SYNC_%s_ID" % ("B" if name == "a" else "A")]

    def api(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request("http://%s%s" % (self.gui, path), data=data, method=method)
        request.add_header("X-API-Key", os.environ["SYNC_KEY"])
        if data:
            request.add_header("Content-Type", "application/json")
        # A synchroniser just started may drop a request or two while it sets itself up.
        for attempt in range(60):
            try:
                with urllib.request.urlopen(request, timeout=60) as answer:
                    text = answer.read()
                return json.loads(text) if text.strip() else None
            except (ConnectionError, urllib.error.URLError):
                if attempt == 59:
                    raise
                time.sleep(0.5)


class Driver:
    def __init__(self, args):
        self.seed, self.ops = args.seed, args.ops
        self.random = random.Random(args.seed)
        self.record = args.record
        os.makedirs(self.record, exist_ok=True)
        self.log = Log(os.path.join(self.record, "log.jsonl"))
        self.program = os.environ["PROGRAM"]
        work = os.environ["WORK"]
        self.machines = {
            "a": Machine("a", os.environ["SYNC_A_FOLDER"], os.path.join(work, "a", "config"), 40),
            "b": Machine("b", os.environ["SYNC_B_FOLDER"], os.path.join(work, "b", "config"), 660),
        }
        self.sync = {x: Syncthing(x) for x in "ab"}
        self.paused = False
        self.where = {}
        self.count = 0
        self.started = time.monotonic()
        self.pids_file = os.path.join(work, "sync.pids")
        self.write_pids()

    # ---- markers and promises ----
    def marker(self):
        self.count += 1
        return "mk%dx%d" % (self.seed, self.count)

    def promise(self, entries, why):
        for entry in entries:
            self.log.write(event="promised", marker=entry, why=why)

    def settle_promises(self, m):
        now = time.monotonic()
        if m.unsaved and now - m.last_key >= PAUSE_S + MARGIN_S:
            self.promise(m.unsaved, "pause")
            m.unsaved = []
        keep = []
        for at, entries in m.saving:
            if now - at >= MARGIN_S:
                self.promise(entries, "save moment")
            else:
                keep.append((at, entries))
        m.saving = keep

    def save_moment(self, m):
        if m.unsaved:
            m.saving.append((time.monotonic(), m.unsaved))
            m.unsaved = []

    # ---- programs ----
    def clock(self, m):
        return BASE_CLOCK + int(time.monotonic() - self.started) + m.clock_offset

    def start_program(self, m):
        for leftover in glob.glob("/dev/shm/sem.faketime_sem_*") + glob.glob("/dev/shm/faketime_shm_*"):
            try:
                os.kill(int(leftover.rsplit("_", 1)[1]), 0)
            except (ProcessLookupError, ValueError):
                try:
                    os.unlink(leftover)
                except OSError:
                    pass
            except PermissionError:
                pass
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env.update(XDG_CONFIG_HOME=m.config, LANGUAGE="", LC_ALL="", LANG="fr_FR.UTF-8",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        stamp = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(self.clock(m)))
        out = open(os.path.join(self.record, "program-%s.log" % m.name), "a")
        m.process = subprocess.Popen(["setsid", "faketime", "-f", "@" + stamp, self.program], cwd=m.folder,
                                     env=env, stdout=out, stderr=out)
        m.pid = m.window = None
        m.nodes = {}
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and m.window is None:
            if m.process.poll() is not None:
                self.fail("the program on %s ended at its start" % m.name)
            if m.pid is None:
                found = subprocess.run(["pgrep", "-P", str(m.process.pid), "-x", "tavel99"],
                                       capture_output=True, text=True).stdout.split()
                m.pid = int(found[0]) if found else None
            if m.pid is not None:
                found = subprocess.run(["timeout", "0.5", "xdotool", "search", "--all", "--onlyvisible", "--pid",
                                        str(m.pid), "--name", "^Tavel 99$"], capture_output=True,
                                       text=True).stdout.split()
                m.window = found[0] if found else None
            if m.window is None:
                time.sleep(0.1)
        if m.window is None:
            self.fail("the window of %s did not appear within 30 s" % m.name)
        subprocess.run(["xdotool", "windowmove", m.window, str(m.x), "120"])
        m.day = m.today()
        m.last_key = 0.0
        self.log.write(event="start", machine=m.name, pid=m.pid, clock=stamp, day=day_name(m.day))

    def alive(self, m):
        return m.process is not None and m.process.poll() is None

    def end_program(self, m, sig):
        if not self.alive(m):
            return
        if sig == signal.SIGKILL:
            self.settle_promises(m)
            lost = m.unsaved + [e for _, entries in m.saving for e in entries]
            for entry in lost:
                self.log.write(event="not promised", marker=entry, why="kill -9 within the saving pause")
            m.unsaved, m.saving = [], []
        else:
            self.save_moment(m)
        os.kill(m.pid, sig)
        try:
            m.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.fail("the program on %s did not end within 20 s of signal %d" % (m.name, sig))
        if sig != signal.SIGKILL:
            # It saved before it ended: what it held is on disk now.
            self.promise([e for _, entries in m.saving for e in entries], "signal")
            m.saving = []
        self.log.write(event="end", machine=m.name, signal=int(sig), status=m.process.returncode)
        m.process = None

    def activate(self, m):
        other = self.machines["b" if m.name == "a" else "a"]
        subprocess.run(["xdotool", "windowactivate", "--sync", m.window], capture_output=True, timeout=10)
        if self.alive(other):
            self.save_moment(other)  # it lost activation

    # ---- the accessibility tree ----
    def editors(self, m):
        """The page's text fields by name: "Notes" and the hour fields."""
        import pyatspi  # only here: the checker's test needs no bus

        if m.nodes:
            return m.nodes
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(i)
                if app is None or app.get_process_id() != m.pid:
                    continue
                stack = [(app, 0)]
                while stack:
                    node, depth = stack.pop()
                    if node is None or depth > 14:
                        continue
                    if node.getRoleName() == "text" and node.name:
                        m.nodes[node.name] = node
                    for j in range(node.childCount):
                        stack.append((node.getChildAtIndex(j), depth + 1))
            except Exception:
                m.nodes = {}
        return m.nodes

    def text_of(self, node):
        try:
            text = node.queryText()
            return text.getText(0, text.characterCount)
        except Exception:
            return ""

    def page_markers(self, m):
        found = set()
        prefix = "mk%dx" % self.seed
        for node in self.editors(m).values():
            found.update(word for word in self.text_of(node).split() if word.startswith(prefix))
        return found

    def folder_bytes(self, m):
        held = []
        for name in os.listdir(m.folder):
            try:
                with open(os.path.join(m.folder, name), "rb") as f:
                    held.append(f.read())
            except OSError:
                pass
        return b"\n".join(held)

    def click_into(self, node):
        import pyatspi

        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(box.x + min(box.width - 4, 40)), str(box.y + box.height // 2),
                        "click", "1"])

    # ---- operations ----
    def op_type(self, m, field):
        self.activate(m)
        nodes = self.editors(m)
        name = "Notes"
        if field == "hour":
            hours = [n for n in nodes if n != "Notes" and m.field_use.get((m.day, n), 0) < 180]
            if hours:
                name = self.random.choice(sorted(hours))
        node = nodes.get(name)
        if node is None:
            m.nodes = {}
            self.log.write(event="skip", op="type", machine=m.name, why="no field %r" % name)
            return
        try:
            self.click_into(node)
        except Exception:
            m.nodes = {}
            return
        text = self.marker()
        keys = ["ctrl+End", "Return"] if name == "Notes" else ["End", "space"]
        subprocess.run(["xdotool", "key", "--delay", "20"] + keys)
        subprocess.run(["xdotool", "type", "--delay", "20", text])
        m.last_key = time.monotonic()
        m.field_use[(m.day, name)] = m.field_use.get((m.day, name), 0) + len(text) + 1
        shown = False
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline and not shown:
            shown = text in self.text_of(node)
            if not shown:
                time.sleep(0.1)
        self.log.write(event="typed", marker=text, machine=m.name, day=day_name(m.day), field=name, shown=shown)
        if shown:
            m.unsaved.append(text)
        else:
            m.nodes = {}
            self.log.write(event="not promised", marker=text, why="the page never showed it")

    def op_turn(self, m):
        self.activate(m)
        choice = self.random.choice(["alt+Left", "alt+Right", "alt+Right", "alt+Left", "alt+Home", "ctrl+g"])
        if choice in ("alt+Left", "alt+Right"):
            step = -1 if choice == "alt+Left" else 1
            # Near today, where the other machine's pages are too.
            if abs(m.day + step - m.today()) > 3:
                choice, step = ("alt+Right", 1) if step < 0 else ("alt+Left", -1)
            m.day += step
        elif choice == "alt+Home":
            m.day = m.today()
        self.save_moment(m)
        if choice == "ctrl+g":
            subprocess.run(["xdotool", "key", "ctrl+g"])
            found = ""
            deadline = time.monotonic() + 10
            while not found and time.monotonic() < deadline:
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(m.pid), "--name",
                                        "Calendrier|Aller|Date"], capture_output=True, text=True).stdout.strip()
                time.sleep(0.1)
            # Escape leaves the page as it is; Return takes the date it shows, the page's own.
            subprocess.run(["xdotool", "key", self.random.choice(["Escape", "Return"])])
        else:
            subprocess.run(["xdotool", "key", choice])
        m.nodes = {}
        self.log.write(event="turn", machine=m.name, key=choice, day=day_name(m.day))

    def op_bar(self, m):
        self.activate(m)
        key = self.random.choice(["alt+m", "alt+f", "alt+r", "alt+c", "alt+n", "none"])
        if key == "alt+c":
            # The user's own deletion: what only this day's copies hold here may go.
            day = day_name(m.day)
            stem = day[:-4]
            in_day = b""
            for letter in "NT":
                try:
                    with open(os.path.join(m.folder, stem[:-1] + letter + ".tav"), "rb") as f:
                        in_day += f.read()
                except OSError:
                    pass
            for path in glob.glob(os.path.join(m.folder, stem[:-1] + "?*conflict*")):
                try:
                    with open(path, "rb") as f:
                        held = f.read()
                except OSError:
                    continue
                kept = set(in_day.replace(b"\0", b" ").split())
                for word in held.replace(b"\0", b" ").split():
                    if word.startswith(b"mk%dx" % self.seed) and word not in kept:
                        self.log.write(event="not promised", marker=word.decode(), why="Écarter on %s" % m.name)
        before = self.page_markers(m) if key == "alt+f" else set()
        if key != "none":
            subprocess.run(["xdotool", "key", key])
        if key == "alt+f":
            # "Le fichier" is the user's choice of the files over the typed page: what left the
            # page then and is in no file here was given up by the user.
            deadline = time.monotonic() + 1
            while time.monotonic() < deadline and self.page_markers(m) == before:
                time.sleep(0.1)
            on_disk = self.folder_bytes(m)
            kept = set(on_disk.replace(b"\0", b" ").split())
            for marker in sorted(before - self.page_markers(m)):
                if marker.encode() not in kept:
                    self.log.write(event="not promised", marker=marker, why="Le fichier on %s" % m.name)
        self.log.write(event="bar", machine=m.name, key=key, day=day_name(m.day))

    def op_kill_program(self, m):
        # Often within the saving pause, to meet the save itself.
        delay = self.random.uniform(PAUSE_S - 0.4, PAUSE_S + 0.4) if self.random.random() < 0.5 else 0
        gone = time.monotonic() - m.last_key
        if delay > gone:
            time.sleep(delay - gone)
        self.end_program(m, signal.SIGKILL)
        self.start_program(m)

    def op_term_program(self, m):
        self.end_program(m, signal.SIGTERM)
        self.start_program(m)

    def op_clock(self, m):
        self.end_program(m, signal.SIGTERM)
        m.clock_offset = self.random.choice(CLOCK_OFFSETS)
        self.log.write(event="clock", machine=m.name, offset=m.clock_offset)
        self.start_program(m)

    def op_kill_sync(self, s):
        # Syncthing runs as a monitor and the synchroniser it starts: both go, the synchroniser first.
        workers = subprocess.run(["pgrep", "-P", str(s.pid)], capture_output=True, text=True).stdout.split()
        for pid in [int(w) for w in workers] + [s.pid]:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                continue
            try:
                os.waitpid(pid, 0)
            except ChildProcessError:
                while os.path.exists("/proc/%d" % pid):
                    try:
                        with open("/proc/%d/stat" % pid) as f:
                            if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                                break
                    except OSError:
                        break
                    time.sleep(0.05)
        self.log.write(event="kill -9 syncthing", machine=s.name)
        self.start_sync(s)

    def start_sync(self, s):
        env = {"PATH": os.environ["PATH"], "HOME": s.home, "STNOUPGRADE": "1", "STNODEFAULTFOLDER": "1"}
        out = open(os.path.join(s.home, "log.restarted"), "a")  # "log" is the caller's
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            # The killed one's database lock may outlive it for a moment: then this one ends at once.
            process = subprocess.Popen(["syncthing", "serve", "--home=" + s.home, "--no-browser", "--no-restart",
                                        "--logflags=3"], env=env, stdout=out, stderr=out, start_new_session=True)
            s.pid = process.pid
            self.write_pids()
            while process.poll() is None and time.monotonic() < deadline:
                try:
                    ping = urllib.request.Request("http://%s/rest/system/ping" % s.gui)
                    ping.add_header("X-API-Key", os.environ["SYNC_KEY"])
                    urllib.request.urlopen(ping, timeout=2).read()
                    return
                except Exception:
                    time.sleep(0.2)
            time.sleep(0.5)
        self.fail("Syncthing %s did not answer within 60 s of its restart" % s.name)

    def write_pids(self):
        with open(self.pids_file, "w") as f:
            f.write("%d %d\n" % (self.sync["a"].pid, self.sync["b"].pid))

    def set_paused(self, paused):
        for s in self.sync.values():
            s.api("PATCH", "/rest/config/devices/" + s.peer, {"paused": paused})
        self.paused = paused
        self.log.write(event="link", paused=paused)

    def op_writer(self, m):
        """A third program's writer: the day's text, then its own line, in odd bytes."""
        kind = self.random.choice(["lf", "long", "crlf", "zero"])
        offset = self.random.choice(ZERO_DAYS) if kind == "zero" else m.today() + self.random.randint(-2, 2)
        name = day_name(offset, self.random.choice("NNT"))
        path = os.path.join(m.folder, name)
        try:
            with open(path, "rb") as f:
                held = f.read()
        except OSError:
            held = b""
        text = self.marker()
        if kind == "long":
            line = (" ".join([text] + ["long"] * 100)).encode()
        elif kind == "zero":
            line = text.encode() + b"\0apr\xe8s z\xe9ro"
        else:
            line = text.encode() + b" \xe9crit ailleurs"
        if name[6] == "T":
            # The hour file is its 17 fields, one a line: the writer adds to one of them.
            lines = held.splitlines()
            lines += [b""] * (17 - len(lines))
            row = self.random.randrange(17)
            lines[row] = (lines[row] + b" " + line).strip()
            data = b"\r\n".join(lines) + b"\r\n"
        else:
            data = held + line + b"\r\n"
        if kind == "lf":
            data = data.replace(b"\r\n", b"\n")
        atomic = self.random.random() < 0.6
        if atomic:
            temporary = os.path.join(m.folder, ".syncthing.%s.tmp" % name)
            with open(temporary, "wb") as f:
                f.write(data)
            os.rename(temporary, path)
        else:
            with open(path, "r+b" if os.path.exists(path) else "wb") as f:
                f.truncate(0)
                f.write(data)
        self.log.write(event="written", marker=text, machine=m.name, file=name, kind=kind, atomic=atomic,
                       sha256=hashlib.sha256(data).hexdigest())
        self.promise([text], "written")

    def op_calendar_event(self, m):
        """An event changed in the calendar folder, once the program has one."""

    def op_idle(self):
        time.sleep(self.random.uniform(0.2, 3.0))

    # ---- the run ----
    def trace(self):
        """Logs where each marker is whenever that changes: a lost one's last file and moment."""
        prefix = re.compile(rb"mk%dx\d+" % self.seed)
        where = {}
        for m in self.machines.values():
            for name in os.listdir(m.folder):
                try:
                    with open(os.path.join(m.folder, name), "rb") as f:
                        held = f.read()
                except OSError:
                    continue
                for marker in set(prefix.findall(held)):
                    where.setdefault(marker.decode(), set()).add("%s:%s" % (m.name, name))
        for marker in sorted(set(where) | set(self.where)):
            if where.get(marker) != self.where.get(marker):
                self.log.write(event="where", marker=marker, files=sorted(where.get(marker, ())))
        self.where = where

    def step(self, n):
        r = self.random
        m = self.machines[r.choice("ab")]
        ops = [("type", 34), ("type hour", 10), ("turn", 16), ("bar", 8), ("idle", 10), ("kill -9", 5),
               ("sigterm", 2), ("clock", 1), ("kill -9 syncthing", 2), ("link", 5), ("writer", 7)]
        op = r.choices([o for o, _ in ops], [w for _, w in ops])[0]
        self.trace()
        self.log.write(event="op", n=n, op=op, machine=m.name)
        for x in self.machines.values():
            self.settle_promises(x)
        if op == "type":
            self.op_type(m, "notes")
        elif op == "type hour":
            self.op_type(m, "hour")
        elif op == "turn":
            self.op_turn(m)
        elif op == "bar":
            self.op_bar(m)
        elif op == "idle":
            self.op_idle()
        elif op == "kill -9":
            self.op_kill_program(m)
        elif op == "sigterm":
            self.op_term_program(m)
        elif op == "clock":
            self.op_clock(m)
        elif op == "kill -9 syncthing":
            self.op_kill_sync(self.sync[m.name])
        elif op == "link":
            self.set_paused(not self.paused)
        elif op == "writer":
            self.op_writer(m)

    def in_sync(self):
        for s in self.sync.values():
            status = s.api("GET", "/rest/db/status?folder=" + os.environ["SYNC_FOLDER_ID"])
            if status["state"] != "idle" or status["needTotalItems"] != 0:
                return False
            done = s.api("GET", "/rest/db/completion?folder=%s&device=%s" % (os.environ["SYNC_FOLDER_ID"], s.peer))
            if done["completion"] != 100:
                return False
        return True

    def connected(self):
        try:
            return all(s.api("GET", "/rest/system/connections")["connections"][s.peer]["connected"]
                       for s in self.sync.values())
        except Exception:
            return False

    def snapshot(self):
        held = {}
        for m in self.machines.values():
            for name in sorted(os.listdir(m.folder)):
                path = os.path.join(m.folder, name)
                if os.path.isfile(path):
                    st = os.stat(path)
                    held[(m.name, name)] = (st.st_size, st.st_mtime_ns, st.st_ino)
        return held

    def heal(self):
        """The link back, both sides settled: in sync, and nothing changing any more."""
        self.log.write(event="heal")
        if self.paused:
            self.set_paused(False)
        for m in self.machines.values():
            if not self.alive(m):
                self.start_program(m)
        # The programs' last typing pause is over (nothing else tells that they are idle).
        last = max(m.last_key for m in self.machines.values())
        if time.monotonic() - last < PAUSE_S + MARGIN_S:
            time.sleep(PAUSE_S + MARGIN_S - (time.monotonic() - last))
        for m in self.machines.values():
            self.settle_promises(m)
            self.promise(m.unsaved, "pause")
            m.unsaved = []
        deadline = time.monotonic() + 180
        while not self.connected():
            if time.monotonic() > deadline:
                self.fail("the two Syncthing instances did not connect again")
            time.sleep(0.2)
        before, quiet = None, 0
        while quiet < 3:
            if time.monotonic() > deadline:
                self.fail("the folders did not settle within 180 s")
            try:
                for s in self.sync.values():
                    s.api("POST", "/rest/db/scan?folder=" + os.environ["SYNC_FOLDER_ID"])
                settled = self.in_sync()
            except Exception:
                settled = False
            now = self.snapshot()
            quiet = quiet + 1 if settled and now == before else 0
            before = now
            time.sleep(0.5)
        self.trace()
        self.log.write(event="settled")

    def run(self):
        self.log.write(event="run", seed=self.seed, ops=self.ops)
        for m in self.machines.values():
            self.start_program(m)
        for n in range(self.ops):
            self.step(n)
        self.heal()
        for m in self.machines.values():
            shutil.copytree(m.folder, os.path.join(self.record, m.name), symlinks=True,
                            ignore=shutil.ignore_patterns(".stfolder", ".stversions"))

    def fail(self, why):
        self.log.write(event="driver failed", why=why)
        print("FAIL torture driver: %s" % why, file=sys.stderr)
        self.end_all()
        sys.exit(1)

    def end_all(self):
        for m in self.machines.values():
            if self.alive(m):
                os.killpg(m.process.pid, signal.SIGKILL)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--ops", type=int, required=True)
    parser.add_argument("--record", required=True)
    args = parser.parse_args()
    driver = Driver(args)
    try:
        driver.run()
    finally:
        # The folders are judged as the programs left them; the programs end with the run.
        for m in driver.machines.values():
            if driver.alive(m):
                driver.end_program(m, signal.SIGTERM)


if __name__ == "__main__":
    main()
