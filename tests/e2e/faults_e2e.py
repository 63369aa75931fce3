#!/usr/bin/env python3
"""Faults under the real program in tmux: the process killed during a Save, and the terminal
closed under it. Each journey saves securities, notes every Save the screen reported done (the
key bar of a stored security shows Del), then kills the program or its terminal; afterwards the
database must open, pass SQLite's integrity check and hold every reported Save, and no process of
the program may be left.

  faults_e2e.py PROGRAM
"""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tarvelin_session import TarvelinSession  # noqa: E402


class FaultSession(TarvelinSession):
    """A session that also knows the program's process and can save a security."""

    def program_pid(self):
        shell = int(self.tmux("display-message", "-p", "-t", "e2e", "#{pane_pid}").strip())
        children = []
        for task in os.listdir(f"/proc/{shell}/task"):
            with open(f"/proc/{shell}/task/{task}/children") as f:
                children += [int(p) for p in f.read().split()]
        return children[0] if children else None

    def key_bar_has_del(self):
        return " Del" in self.cells(24, 1, 80)

    def save(self, security_id, first=False):
        """Types a security of type 3 and saves it; True when the screen reports it stored."""
        self.key("3", literal=True)
        self.wait_for(lambda: "3 Agency" in self.text(), "the security type")
        self.key("F2")
        if first and self.wait_for(lambda: "Create it?" in self.text(), "the question before a new database"):
            self.key("y", literal=True)
        self.type_text(security_id)
        self.key("Enter")
        self.type_text("Fault " + security_id)
        self.key("Enter")
        done = self.wait_for(self.key_bar_has_del, f"the Save of {security_id}")
        self.key("F10")
        self.wait_for(lambda: not self.key_bar_has_del(), "the cleared screen")
        return done


def gone(pid, timeout=10.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            with open(f"/proc/{pid}/stat") as f:
                if f.read().split(")")[-1].split()[0] == "Z":
                    return True
        except FileNotFoundError:
            return True
        time.sleep(0.05)
    return False


def check_database(session, reported):
    data = os.path.join(session.work, "TARVELIN.DAT")
    for name in ("TARVELIN.DAT", "TARVELIN.K01"):
        result = subprocess.run(["sqlite3", os.path.join(session.work, name), "PRAGMA integrity_check"],
                                capture_output=True, text=True)
        if result.returncode != 0 or result.stdout.strip() != "ok":
            session.fail(f"{name} fails the integrity check: {result.stdout.strip()} {result.stderr.strip()}")
    ids = subprocess.run(["sqlite3", data, "SELECT id FROM bond"], capture_output=True, text=True)
    stored = set(ids.stdout.split())
    missing = [i for i in reported if i not in stored]
    if ids.returncode != 0 or missing:
        session.fail(f"Saves reported done but not stored: {missing} ({ids.stderr.strip()})")
    else:
        print(f"ok: every reported Save is stored: {sorted(reported)}")


def killed_during_save(program):
    """SIGKILL as the Enter that starts a Save is sent, several times over."""
    s = FaultSession(program)
    try:
        killed_during_save_in(s)
    finally:
        s.remove_work()
    return s


def killed_during_save_in(s):
    reported = []
    try:
        s.start()
        if s.save("K0", first=True):
            reported.append("K0")
        for round_ in range(1, 6):
            for n in range(2):
                sid = f"K{round_}{n}"
                if s.save(sid):
                    reported.append(sid)
            s.key("3", literal=True)
            s.key("F2")
            s.type_text(f"X{round_}")
            s.key("Enter")
            s.type_text("killed")
            pid = s.program_pid()
            s.tmux("send-keys", "-t", "e2e", "Enter")
            time.sleep(0.002 * round_)  # a little later into the Save each round
            if pid is None:
                s.fail("no program process to kill")
                return
            os.kill(pid, signal.SIGKILL)
            if not gone(pid):
                s.fail("the killed program is still there")
            s.stop()
            check_database(s, reported)
            s.start()
        s.leave()
    finally:
        s.stop()
    check_database(s, reported)


def terminal_closed(program):
    """The terminal goes away under the program: it must end and leave its database sound."""
    s = FaultSession(program)
    try:
        terminal_closed_in(s)
    finally:
        s.remove_work()
    return s


def terminal_closed_in(s):
    reported = []
    try:
        s.start()
        if s.save("H1", first=True):
            reported.append("H1")
        s.key("3", literal=True)
        pid = s.program_pid()
    finally:
        s.stop()  # the tmux server goes, and with it the terminal: the program gets SIGHUP
    if pid is None or not gone(pid):
        s.fail("the program is still running after its terminal was closed")
    else:
        print("ok: the program ended when its terminal was closed")
    check_database(s, reported)


def main():
    program = sys.argv[1]
    failed = False
    for journey in (killed_during_save, terminal_closed):
        session = journey(program)
        print(f"{journey.__name__}: {'FAILED' if session.failures else 'passed'}")
        failed = failed or bool(session.failures)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
