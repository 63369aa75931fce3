#!/usr/bin/env python3
"""End-to-end journey of the security types screen on a real terminal.

Copies the built program with its companion files (BONDTYPE, TARVELIN.HLP, bond.dbd) into a
private folder, so that the build's own BONDTYPE is never changed, and runs it there inside a
private tmux server: F9 opens the security types screen, Chg renames the first type, Enter
through the row and Yes save it, Esc leaves the screen and Esc and Yes the program. The program
is then started again, and the main screen's type list must show the new name, which choosing
the type puts into the Security Type field; the file must
hold it too, and nothing else of the file may have changed.

  types_e2e.py PROGRAM
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from tarvelin_session import remove_tmux_socket

PROGRAM = os.path.abspath(sys.argv[1])
SOCKET = f"tarvelin-types-e2e-{os.getpid()}"
COMPANIONS = ["BONDTYPE", "TARVELIN.HLP", "bond.dbd"]
OLD_NAME = "0 US Treasury Bill"
NEW_NAME = "0 Edited Bill Type"  # as long as the old name, typed over it
failures = []


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", *args], check=True,
                          capture_output=True, text=True).stdout


def screen():
    return tmux("capture-pane", "-p", "-t", "calc")


def keys(*sequence):
    for k in sequence:
        tmux("send-keys", "-t", "calc", k)
        time.sleep(0.15)


def text(s):
    tmux("send-keys", "-t", "calc", "-l", s)
    time.sleep(0.15)


def fail(what):
    failures.append(what)
    print("FAIL:", what, file=sys.stderr)
    print(screen(), file=sys.stderr)


def wait_for(what_text, what, timeout=10.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if what_text in screen():
            return True
        time.sleep(0.05)
    fail(f"timed out waiting for {what}")
    return False


def row(n):
    lines = screen().split("\n")
    return lines[n - 1] if n - 1 < len(lines) else ""


def start(folder, status_file):
    command = (f"cd {folder} && env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 "
               f"ASAN_OPTIONS=detect_leaks=0 ./tarvelin; echo $? > {status_file}; sleep 60")
    tmux("new-session", "-d", "-s", "calc", "-x", "80", "-y", "24", "sh", "-c", command)
    return wait_for("Security Type:", "the main screen")


def leave(status_file):
    keys("Escape")
    if wait_for("Exit the TARVELIN?", "the exit question"):
        keys("y")
    deadline = time.time() + 10
    while time.time() < deadline and not os.path.exists(status_file):
        time.sleep(0.05)
    time.sleep(0.1)
    if not os.path.exists(status_file):
        fail("the program did not end")
        return
    with open(status_file) as f:
        status = f.read().strip()
    if status != "0":
        fail(f"exit status {status}, expected 0")
    tmux("kill-session", "-t", "calc")


def rename_first_type(status_file):
    keys("F9")
    if not wait_for("Security Types and Calculation Conventions", "the security types screen"):
        return
    if "Help" not in row(24) or "F3 Chg" not in row(24) or "Esc Exit" not in row(24):
        fail("the key bar of the security types screen")
    if not row(6).startswith(OLD_NAME):
        fail("the first page at once, the first type on row 6")
    keys("F3")
    text(NEW_NAME)
    keys("Enter", "Enter", "Enter", "Enter", "Enter", "Enter")  # the row's six fields
    if wait_for("Update : Save Changes ?", "the save question"):
        keys("y")
    time.sleep(0.3)
    if not row(6).startswith(NEW_NAME):
        fail("the renamed type on row 6")
    keys("Escape")
    wait_for("F9 Conv", "the main screen's key bar again")
    leave(status_file)


def see_new_name_in_type_list(status_file):
    keys("Space")  # any key but a quick key opens the type list
    if wait_for(NEW_NAME, "the new name in the type list"):
        if OLD_NAME in screen():
            fail("the old name is still in the type list")
    keys("Enter")  # the first type, chosen from the list
    time.sleep(0.3)
    if not row(3).startswith("   " + NEW_NAME):
        fail("the chosen type's new name in the Security Type field")
    leave(status_file)


def main():
    work = tempfile.mkdtemp(prefix="tarvelin-types-e2e-")
    try:
        journey(work)
    finally:
        subprocess.run(["tmux", "-L", SOCKET, "kill-server"], capture_output=True)
        remove_tmux_socket(SOCKET)
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        sys.exit(1)
    print("security types journey passed")


def journey(work):
    folder = os.path.join(work, "bin")
    os.mkdir(folder)
    shutil.copy2(PROGRAM, os.path.join(folder, "tarvelin"))
    source = os.path.dirname(PROGRAM)
    for name in COMPANIONS:
        shutil.copy2(os.path.join(source, name), os.path.join(folder, name))
    with open(os.path.join(folder, "BONDTYPE"), "rb") as f:
        before = f.read()
    try:
        if start(folder, os.path.join(work, "status1")):
            rename_first_type(os.path.join(work, "status1"))
        if start(folder, os.path.join(work, "status2")):
            see_new_name_in_type_list(os.path.join(work, "status2"))
    finally:
        subprocess.run(["tmux", "-L", SOCKET, "kill-server"], capture_output=True)
    with open(os.path.join(folder, "BONDTYPE"), "rb") as f:
        after = f.read()
    expected = NEW_NAME.encode().ljust(40, b"\0") + before[40:]
    if after != expected:
        fail("BONDTYPE should differ from the installed file in the first name only")


main()
