#!/usr/bin/env python3
"""End-to-end journey of the security database on a real terminal.

Runs the built program inside a private tmux server with a fresh temporary folder as its current
folder: saves two securities (the first Save agreeing to create the database), leaves, starts
again, loads one by its description, browses to the other and deletes it, leaves again; then
checks the exit statuses and that the database files are there and readable by sqlite3.

  records_e2e.py PROGRAM
"""
import os
import shlex
import subprocess
import sys
import tempfile
import time

PROGRAM = os.path.abspath(sys.argv[1])
SOCKET = f"tarvelin-records-e2e-{os.getpid()}"
FOLDER = tempfile.mkdtemp(prefix="tarvelin-records-e2e-")
failures = []


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", *args], check=True,
                          capture_output=True, text=True).stdout


def screen():
    return tmux("capture-pane", "-p", "-t", "records")


def keys(*sequence):
    for k in sequence:
        tmux("send-keys", "-t", "records", k)
        time.sleep(0.1)


def fail(what):
    failures.append(what)
    print("FAIL:", what, file=sys.stderr)
    print(screen(), file=sys.stderr)


def wait_for(predicate, what, timeout=10.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    fail(f"timed out waiting for {what}")
    return False


def shows(text):
    return lambda: text in screen()


def row(n):
    lines = screen().split("\n")
    return lines[n - 1] if n - 1 < len(lines) else ""


def key_bar_has_del():
    return " Del" in row(24)


class Run:
    """One run of the program in the journey's folder, from start to its exit status."""

    count = 0

    def __init__(self):
        Run.count += 1
        self.status_file = os.path.join(FOLDER, f"status-{Run.count}")
        command = (f"cd {shlex.quote(FOLDER)} && env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 "
                   f"ASAN_OPTIONS=detect_leaks=0 {shlex.quote(PROGRAM)}; echo $? > {self.status_file}; sleep 60")
        tmux("new-session", "-d", "-s", "records", "-x", "80", "-y", "24", "sh", "-c", command)
        wait_for(shows("Security Type:"), "the main screen")

    def leave(self):
        keys("Escape")
        wait_for(shows("Exit the TARVELIN?"), "the exit question")
        keys("y")
        if wait_for(lambda: os.path.exists(self.status_file), "the program to end"):
            time.sleep(0.1)
            with open(self.status_file) as f:
                status = f.read().strip()
            if status != "0":
                fail(f"exit status {status}, expected 0")
        tmux("kill-session", "-t", "records")


def start_save():
    keys("3")  # a semi-annual coupon type, chosen without the list
    wait_for(shows("3 Agency"), "the security type")
    keys("F2")


def journey():
    first = Run()
    start_save()
    if wait_for(shows("does not exist.  Create it?"), "the question before a new database"):
        keys("y")
    keys("T1", "Enter", "Alpha", "Enter")
    wait_for(key_bar_has_del, "the key bar of a stored security")
    keys("F10")
    wait_for(lambda: not key_bar_has_del(), "the cleared screen")
    start_save()
    keys("T2", "Enter", "Bravo", "Enter")
    wait_for(key_bar_has_del, "the second Save")
    first.leave()
    for name in ("TARVELIN.DAT", "TARVELIN.K01"):
        if not os.path.exists(os.path.join(FOLDER, name)):
            fail(f"{name} was not created in the current folder")

    second = Run()
    keys("3")
    wait_for(shows("3 Agency"), "the security type")
    keys("F5")
    if wait_for(shows("Key Selection"), "the key selection list"):
        keys("Down", "Enter", "A", "Enter")  # by description: the first from "A"
    if wait_for(lambda: "T1" in row(11) and "Alpha" in row(11), "the security loaded by its description"):
        keys("PageDown")
        if wait_for(lambda: "T2" in row(11) and "Bravo" in row(11), "the next security"):
            keys("F4")
            wait_for(lambda: "T1" in row(11) and "Alpha" in row(11), "the remaining security after Delete")
    second.leave()


def check_files():
    data = os.path.join(FOLDER, "TARVELIN.DAT")
    key = os.path.join(FOLDER, "TARVELIN.K01")
    ids = subprocess.run(["sqlite3", data, "SELECT id FROM bond ORDER BY id"], capture_output=True, text=True)
    if ids.returncode != 0 or ids.stdout.split() != ["T1"]:
        fail(f"sqlite3 reads the stored Security IDs {ids.stdout.split()} ({ids.stderr.strip()}), expected T1")
    tables = subprocess.run(["sqlite3", key, ".tables"], capture_output=True, text=True)
    if tables.returncode != 0 or not tables.stdout.split():
        fail(f"sqlite3 cannot read the key file: {tables.stderr.strip()}")


def main():
    try:
        journey()
        check_files()
    finally:
        subprocess.run(["tmux", "-L", SOCKET, "kill-server"], capture_output=True)
    if failures:
        sys.exit(1)
    print("security database journey passed")


main()
