#!/usr/bin/env python3
"""End-to-end test of the screen toolkit on a real terminal.

Runs forms_probe inside a private tmux server, sends it real key sequences and checks the key
codes it logs, that a message box, a yes/no question and a choice list appear and answer, that
the screen uses colours and line glyphs or monochrome and ASCII as the terminal allows, that a
too-small terminal is reported, that SIGTERM gives the terminal back, and that the program
refuses to run without a terminal.

  forms_e2e.py PROBE TERM LOCALE
"""
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from tarvelin_session import remove_tmux_socket

PROBE, TERM, LOCALE = sys.argv[1], sys.argv[2], sys.argv[3]
UTF8 = "UTF-8" in LOCALE
SOCKET_BASE = f"tarvelin-forms-e2e-{os.getpid()}-{TERM}"
socket = SOCKET_BASE
failures = []


def tmux(*args, check=True):
    return subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", *args], check=check,
                          capture_output=True, text=True).stdout


def fail(what):
    failures.append(what)
    print("FAIL:", what, file=sys.stderr)


def wait_for(predicate, what, timeout=10.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    fail(f"timed out waiting for {what}")
    return False


def screen(escapes=False):
    return tmux("capture-pane", "-p", *(["-e"] if escapes else []), "-t", "e2e")


class Probe:
    count = 0

    def __init__(self, width=80, height=24):
        global socket
        Probe.count += 1
        socket = f"{SOCKET_BASE}-{Probe.count}"  # a server of its own for each run
        self.dir = tempfile.mkdtemp(prefix="tarvelin-e2e-")
        self.log = os.path.join(self.dir, "keys.log")
        self.stty = os.path.join(self.dir, "stty.txt")
        env = (f"TERM={TERM} LANG={LOCALE} LC_ALL={LOCALE} "
               "ASAN_OPTIONS=detect_leaks=0")
        # After the probe the shell records the terminal modes, so that a test can see whether
        # they were given back.
        command = (f"env {env} {shlex.quote(PROBE)} {shlex.quote(self.log)}; "
                   f"echo status=$? > {shlex.quote(self.stty)}; stty -a >> {shlex.quote(self.stty)}; sleep 60")
        tmux("new-session", "-d", "-s", "e2e", "-x", str(width), "-y", str(height), "sh", "-c", command)
        self.lines_seen = 0

    def lines(self):
        try:
            with open(self.log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def started(self):
        return wait_for(lambda: len(self.lines()) >= 1, "the probe to start")

    def pid(self):
        return int(self.lines()[0].split()[1])

    def send(self, *keys):
        tmux("send-keys", "-t", "e2e", *keys)

    def key(self, tmux_key, literal=False):
        """Sends one key and returns the log line it produced."""
        before = len(self.lines())
        if literal:
            self.send("-l", tmux_key)
        else:
            self.send(tmux_key)
        if not wait_for(lambda: len(self.lines()) > before, f"a code for {tmux_key!r}"):
            return None
        return self.lines()[before]

    def finished(self):
        return wait_for(lambda: os.path.exists(self.stty) and "speed" in open(self.stty).read(),
                        "the probe to end")

    def status(self):
        return open(self.stty).read()

    def close(self):
        """Ends the terminal and removes the probe's folder and the server's socket."""
        tmux("kill-server", check=False)
        remove_tmux_socket(socket)
        shutil.rmtree(self.dir, ignore_errors=True)


def check_keys(p):
    table = [
        ("F1", 272), ("F2", 273), ("F3", 274), ("F4", 275), ("F5", 276), ("F6", 277), ("F7", 278),
        ("F8", 279), ("F9", 280), ("F10", 281), ("F11", 282), ("F12", 283),
        ("Up", 264), ("Down", 265), ("Left", 262), ("Right", 263),
        ("C-Left", 350), ("C-Right", 351), ("C-Home", 354), ("C-End", 353),
        ("C-PPage", 356), ("C-NPage", 355),
        ("Home", 268), ("End", 269), ("PPage", 270), ("NPage", 271), ("IC", 266), ("DC", 267),
        ("BTab", 258), ("Tab", 258),  # Shift-Tab goes back as Tab does
        ("BSpace", 260), ("Enter", 257), ("C-a", 357), ("C-z", 382),
        ("Escape", 259), ("M-a", 312), ("M-x", 335), ("M-Z", 337), ("M-o", 326), ("M-1", 272), ("M-0", 281),
        ("M-5", 276), ("M--", 348), ("M-=", 349), ("Space", 32), ("a", 97), ("~", 126),
    ]
    for name, code in table:
        line = p.key(name, literal=len(name) == 1)
        if line != f"key {code}":
            fail(f"{name}: expected key {code}, got {line!r}")
        time.sleep(0.06)  # keeps a following key from joining an Esc into an Alt key
    # Ctrl-C is not a key: it repaints, and the next key arrives as usual.
    p.send("C-c")
    if p.key("b", literal=True) != "key 98":
        fail("Ctrl-C was delivered as a key or stopped the probe")


def check_pieces(p):
    if p.key("m", literal=True) != "key 109":
        fail("m")
    wait_for(lambda: "Hello from the probe" in screen() and "Ok" in screen(), "the message box")
    box = screen()
    if UTF8 and "┌" not in box:
        fail("a UTF-8 terminal should show line glyphs:\n" + box)
    if not UTF8 and ("+----" not in box or "┌" in box):
        fail("a non-UTF-8 terminal should show ASCII borders:\n" + box)
    if "Enter Select" not in box:
        fail("the message box's key bar is missing:\n" + box)
    colours = screen(escapes=True)
    has_colour = re.search(r"\x1b\[(?:[0-9;]*;)?4[0-7](?:;|m)", colours) is not None
    if TERM == "vt100":
        if has_colour:
            fail("vt100 has no colours, yet colours were used")
        if "\x1b[7m" not in colours and ";7m" not in colours and "[7;" not in colours:
            fail("the monochrome palette should show the box in reverse video")
    elif not has_colour:
        fail(f"{TERM} has colours, yet none were used")
    line = p.key("Enter")
    if line != "message 257":
        fail(f"the message box should answer Enter, got {line!r}")

    p.key("y", literal=True)
    wait_for(lambda: "Exit the TARVELIN?" in screen() and "Yes  No" in screen(), "the yes/no question")
    if p.key("n", literal=True) != "answer 0":
        fail("n should answer No")
    p.key("y", literal=True)
    wait_for(lambda: "Yes  No" in screen(), "the yes/no question again")
    if p.key("Enter") != "answer 1":
        fail("Enter on Yes should answer Yes")

    p.key("l", literal=True)
    wait_for(lambda: "Basis" in screen() and "Actual/365" in screen(), "the choice list")
    p.send("Down")
    time.sleep(0.1)
    if p.key("Enter") != "list 1":
        fail("Down and Enter should choose the second item")

    p.key("e", literal=True)
    for ch in "12.5":
        p.send("-l", ch)
    wait_for(lambda: "12.5" in screen(), "the numeric field")
    if p.key("Enter") != "field 12.5":
        fail("the numeric field should hold 12.5")
    wait_for(lambda: "12.500000" in screen(), "the field shown in full")


def run_journey():
    p = Probe()
    try:
        if not p.started() or not wait_for(lambda: len(p.lines()) >= 2, "the terminal to open"):
            return
        colour = p.lines()[1].split()[1]
        if colour != ("0" if TERM == "vt100" else "1"):
            fail(f"colour ability {colour} for {TERM}")
        check_keys(p)
        check_pieces(p)
        p.send("C-q")
        if p.finished() and not p.status().startswith("status=0"):
            fail("the probe should end with status 0:\n" + p.status())
        if p.finished() and "-icanon" in p.status():
            fail("the terminal was left in raw mode")
    finally:
        p.close()


def run_too_small_then_sigterm():
    p = Probe(width=70, height=20)
    try:
        if not p.started():
            return
        wait_for(lambda: "needs a terminal of 80 x 24" in screen(), "the too-small message")
        tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "24")
        wait_for(lambda: "TARVELIN toolkit probe" in screen(), "the probe's screen after enlarging")
        os.kill(p.pid(), signal.SIGTERM)
        if p.finished():
            status = p.status()
            if "status=143" not in status:
                fail("SIGTERM should end the probe by the signal:\n" + status)
            if "-icanon" in status or "-echo " in status:
                fail("SIGTERM left the terminal in raw mode:\n" + status)
    finally:
        p.close()


def run_without_terminal():
    with tempfile.TemporaryDirectory(prefix="tarvelin-e2e-") as folder:
        r = subprocess.run([PROBE, os.path.join(folder, "keys.log")], stdin=subprocess.DEVNULL,
                           capture_output=True, text=True,
                           env={**os.environ, "TERM": TERM, "ASAN_OPTIONS": "detect_leaks=0"})
    if r.returncode != 1 or "terminal" not in r.stderr:
        fail(f"without a terminal: status {r.returncode}, error output {r.stderr!r}")


run_journey()
run_too_small_then_sigterm()
run_without_terminal()
if failures:
    print(f"{len(failures)} check(s) failed", file=sys.stderr)
    sys.exit(1)
print("all end-to-end checks passed")
