#!/usr/bin/env python3
"""End-to-end journey of the calculator on a real terminal.

Starts the built program from its build folder (where BONDTYPE, TARVELIN.HLP and bond.dbd lie
beside it) inside a private tmux server, chooses a Treasury bill with its quick key, types the
settlement and maturity dates, reads the screen, leaves with Esc and Yes, and checks the exit
status and that the terminal was cleared.

  calc_e2e.py PROGRAM
"""
import os
import subprocess
import sys
import tempfile
import time

PROGRAM = os.path.abspath(sys.argv[1])
SOCKET = f"tarvelin-calc-e2e-{os.getpid()}"
failures = []


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", *args], check=True,
                          capture_output=True, text=True).stdout


def screen():
    return tmux("capture-pane", "-p", "-t", "calc")


def keys(*sequence):
    for k in sequence:
        tmux("send-keys", "-t", "calc", k)
        time.sleep(0.1)


def fail(what):
    failures.append(what)
    print("FAIL:", what, file=sys.stderr)
    print(screen(), file=sys.stderr)


def wait_for(text, what, timeout=10.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if text in screen():
            return True
        time.sleep(0.05)
    fail(f"timed out waiting for {what}")
    return False


def row(n):
    lines = screen().split("\n")
    return lines[n - 1] if n - 1 < len(lines) else ""


def main():
    status_file = os.path.join(tempfile.mkdtemp(prefix="tarvelin-calc-e2e-"), "status")
    folder = os.path.dirname(PROGRAM)
    command = (f"cd {folder} && env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 "
               f"ASAN_OPTIONS=detect_leaks=0 ./tarvelin; echo $? > {status_file}; sleep 60")
    tmux("new-session", "-d", "-s", "calc", "-x", "80", "-y", "24", "sh", "-c", command)
    try:
        if wait_for("Security Type:", "the main screen"):
            if "F6 Calc" not in row(24):
                fail("the key bar of the main screen")
            keys("0")  # a Treasury bill, chosen without the list
            wait_for("0 US Treasury Bill", "the type's name")
            keys("010292", "Enter", "040292", "Enter")
            wait_for("04-02-92", "the maturity date")
            if "Settlement Date:       01-02-92" not in row(4):
                fail("the settlement date at row 4, column 25")
            if "Maturity Date:         04-02-92" not in row(5):
                fail("the maturity date at row 5, column 25")
            if "Yield Method:      SIA" not in row(10):
                fail("the type's yield method")
            keys("Escape")
            wait_for("Exit the TARVELIN?", "the exit question")
            keys("y")
        deadline = time.time() + 10
        while time.time() < deadline and not os.path.exists(status_file):
            time.sleep(0.05)
        time.sleep(0.1)
        if not os.path.exists(status_file):
            fail("the program did not end")
        else:
            with open(status_file) as f:
                status = f.read().strip()
            if status != "0":
                fail(f"exit status {status}, expected 0")
            if screen().strip() != "":
                fail("the terminal was not cleared at exit")
    finally:
        subprocess.run(["tmux", "-L", SOCKET, "kill-server"], capture_output=True)
    if failures:
        sys.exit(1)
    print("calculator journey passed")


main()
