#!/usr/bin/env python3
"""End-to-end: the built program, started from the build folder in a real terminal (tmux), prices
a Treasury bill from real keystrokes, shows its extension figures and its return to a horizon
date, and is left with Esc and Yes: exit status 0 and the terminal cleared.

  calculate_e2e.py PROGRAM
"""
import os
import subprocess
import sys
import tempfile
import time

PROGRAM = os.path.abspath(sys.argv[1])
SOCKET = f"tarvelin-calculate-e2e-{os.getpid()}"
failures = []


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", *args], check=True,
                          capture_output=True, text=True).stdout


def screen():
    return tmux("capture-pane", "-p", "-t", "e2e").splitlines()


def fail(what):
    failures.append(what)
    print("FAIL:", what, file=sys.stderr)


def wait_for(predicate, what, timeout=10.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    fail(f"timed out waiting for {what}:\n" + "\n".join(screen()))
    return False


def cells(row, column, count):
    """The text at a row and column counted from 1, as the screen layouts give them."""
    lines = screen()
    line = lines[row - 1] if row - 1 < len(lines) else ""
    return line.ljust(80)[column - 1:column - 1 + count]


def key(*keys, literal=False):
    tmux("send-keys", "-t", "e2e", *(["-l"] if literal else []), *keys)
    time.sleep(0.15)  # one key at a time, as typed; an Esc never joins the next key


def type_text(text):
    for ch in text:
        key(ch, literal=True)


def expect(row, column, text, what):
    if not wait_for(lambda: cells(row, column, len(text)) == text, f"{what} {text!r} at {row},{column}"):
        return
    print(f"ok: {what} at {row},{column}: {text!r}")


def main():
    work = tempfile.mkdtemp(prefix="tarvelin-e2e-")
    status_file = os.path.join(work, "status")
    folder = os.path.dirname(PROGRAM)
    # Started from its build folder, where BONDTYPE and TARVELIN.HLP stand beside it; the shell
    # records the exit status and then waits, so that the cleared screen can be read.
    command = (f"cd {work} && env TERM=xterm-256color LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 "
               f"{PROGRAM}; echo status=$? > {status_file}; sleep 60")
    tmux("new-session", "-d", "-s", "e2e", "-x", "80", "-y", "24", "sh", "-c", command)
    try:
        if not wait_for(lambda: "Esc Exit" in "\n".join(screen()), "the main screen"):
            return
        if not os.path.exists(os.path.join(folder, "BONDTYPE")):
            fail("BONDTYPE is not beside the program")

        # The Treasury bill: type 0 by its quick key, settled 2 January and maturing 2 April 1992,
        # quoted at a discount rate of 4 (the basis list opens on Discount for a value below 25).
        key("0", literal=True)
        expect(3, 4, "0 US Treasury Bill", "security type")
        type_text("010292")
        key("Enter")
        type_text("040292")
        key("Enter")
        type_text("4")
        key("Enter")
        wait_for(lambda: "Basis" in "\n".join(screen()), "the trade basis list")
        key("Enter")
        key("F6")
        expect(16, 1, "Dollar Price:", "label")
        expect(16, 17, "  98.9888889", "dollar price")
        expect(16, 31, "(31.64 32nds)", "price in 32nds")
        expect(17, 19, "    4.000%", "discount rate")
        expect(18, 21, "$  25.28", "value of one basis point")
        expect(19, 19, "    4.108%", "bond equivalent yield")
        expect(20, 19, "    4.041%", "CD equivalent yield")

        # Extension: one million face, par method DISCOUNT.
        key("F8")
        expect(13, 56, "EXTENSION", "extension title")
        type_text("1000")
        key("Enter")
        key("Enter")
        expect(16, 59, "$     989,888.89", "principal")
        expect(17, 59, "$      10,111.11", "discount earned at maturity")
        key("Escape")

        # Horizon: sold on 1 February 1992 at a discount rate of 4.
        key("F7")
        expect(19, 49, "YIELD TO A HORIZON DATE", "horizon title")
        type_text("020192")
        key("Enter")
        type_text("4")
        key("Enter")
        key("Enter")
        expect(22, 59, "    4.041% (Maturity)", "horizon return")
        key("Escape")

        # Leaving: Esc asks the question, Yes ends the program.
        key("Escape")
        wait_for(lambda: "Exit the TARVELIN?" in "\n".join(screen()), "the exit question")
        key("y", literal=True)
        if wait_for(lambda: os.path.exists(status_file), "the program to end"):
            status = open(status_file).read().strip()
            if status != "status=0":
                fail(f"exit status: {status}")
            left = [line for line in screen() if line.strip()]
            if left:
                fail("the terminal was not cleared:\n" + "\n".join(left))
    finally:
        subprocess.run(["tmux", "-L", SOCKET, "kill-server"], capture_output=True)
    if failures:
        sys.exit(1)
    print("calculate_e2e: all checks passed")


main()
