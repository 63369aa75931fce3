#!/usr/bin/env python3
"""Faults under the real program in tmux: the process killed during a Save, and the terminal
closed under it, also with the hang-up signal blocked or ignored by the program's parent. Each
journey saves securities, notes every Save the screen reported done (the key bar of a stored
security shows Del), then kills the program or its terminal; afterwards the database must open,
pass SQLite's integrity check and hold every reported Save, and no process of the program may be
left.

  faults_e2e.py PROGRAM
"""
import os
import shutil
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
        except (FileNotFoundError, ProcessLookupError):  # reaped before or while it was read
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


# A parent that blocks or ignores SIGHUP (as nohup and some session managers do) and runs the
# program as its child, noting the child's process id and, once it has ended, its exit status.
HANGUP_HELD = """
import os, signal, subprocess, sys
how, pid_file, status_file = sys.argv[1:4]
if how == "blocked":
    signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGHUP])
else:
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
child = subprocess.Popen(sys.argv[4:])
with open(pid_file, "w") as f:
    f.write(str(child.pid))
status = child.wait()
with open(status_file + ".part", "w") as f:
    f.write(str(status))
os.rename(status_file + ".part", status_file)
"""
# The ends of a hang-up: the program's own exit status for a lost terminal (128 + SIGHUP, as a
# shell reports a hang-up), or the hang-up signal itself where it still reached the program's
# handler (the kernel signals the terminal's foreground group too, depending on the moment).
HANGUP_ENDS = (128 + signal.SIGHUP, -signal.SIGHUP)
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """The processor time the process has used so far, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().split(")")[-1].split()
    except FileNotFoundError:
        return None
    if fields[0] == "Z":
        return None
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


class HangupHeldSession(FaultSession):
    """The program started by a parent that blocks or ignores SIGHUP."""

    def __init__(self, program, how):
        super().__init__(program)
        self.how = how
        self.pid_file = os.path.join(self.work, "pid")

    def start(self, columns=80, rows=24, ready="Esc Exit"):
        for name in (self.status_file, self.pid_file):
            if os.path.exists(name):
                os.remove(name)
        command = (f"cd {self.work} && env TERM={self.term} LC_ALL={self.locale} ASAN_OPTIONS=detect_leaks=0 "
                   f"{sys.executable} -c '{HANGUP_HELD}' {self.how} {self.pid_file} {self.status_file} "
                   f"{self.program}")
        self.tmux("new-session", "-d", "-s", "e2e", "-x", str(columns), "-y", str(rows), "sh", "-c", command)
        return self.wait_for(self.shows(ready), f"{ready!r} on the screen")

    def pid(self):
        self.wait_for(lambda: os.path.exists(self.pid_file), "the program's process id")
        with open(self.pid_file) as f:
            return int(f.read())


def terminal_lost_with_hangup_held(program):
    """The terminal goes away while SIGHUP is blocked or ignored, at the main screen (after a
    Save) and in the wait for a bigger terminal: the program must end within seconds, without
    spinning, as a hang-up ends it, its database sound. (An ignored SIGHUP is replaced by the
    program's own handler, so tmux's hang-up may still end it by the signal.)"""
    sessions = []
    for how in ("blocked", "ignored"):
        for where, size, ready in (("at the main screen", (80, 24), "Esc Exit"),
                                   ("waiting for a bigger terminal", (50, 20), "TARVELIN needs a terminal")):
            s = HangupHeldSession(program, how)
            sessions.append(s)
            what = f"SIGHUP {how}, terminal lost {where}"
            reported = []
            try:
                if not s.start(*size, ready=ready):
                    continue
                if where == "at the main screen" and s.save("L1", first=True):
                    reported.append("L1")
                pid = s.pid()
                before = cpu_seconds(pid)
            finally:
                s.stop()  # the tmux server goes, and with it the terminal
            last, deadline = before, time.time() + 5
            while time.time() < deadline and not os.path.exists(s.status_file):
                last = cpu_seconds(pid) or last
                time.sleep(0.05)
            if not os.path.exists(s.status_file):
                used = cpu_seconds(pid)
                time.sleep(1)
                busy = (cpu_seconds(pid) or used) - used
                s.fail(f"{what}: the program still runs 5 s later, using {100 * busy:.0f} % of a processor")
                os.kill(pid, signal.SIGKILL)
                gone(pid)
                continue
            with open(s.status_file) as f:
                status = int(f.read())
            if status not in HANGUP_ENDS:
                s.fail(f"{what}: exit status {status}, expected one of {HANGUP_ENDS} (negative: by that signal)")
            elif last - before > 0.5:
                s.fail(f"{what}: {last - before:.2f} s of processor time on the way out")
            else:
                print(f"ok: {what}: ended with status {status}, {last - before:.2f} s of processor time")
            if reported:
                check_database(s, reported)
    return sessions


def main():
    program = sys.argv[1]
    failed = False
    for journey in (killed_during_save, terminal_closed, terminal_lost_with_hangup_held):
        result = journey(program)
        sessions = result if isinstance(result, list) else [result]
        broken = any(s.failures for s in sessions)
        print(f"{journey.__name__}: {'FAILED' if broken else 'passed'}")
        failed = failed or broken
        for s in sessions:
            shutil.rmtree(s.work, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
