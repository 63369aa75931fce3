"""The built program in a real terminal: a private tmux server runs it from a fresh working
folder, real key sequences are sent to it, and the screen is read back as text.

  with TarvelinSession(program) as s:
      s.key("0", literal=True)
      s.expect(3, 4, "0 US Treasury Bill", "security type")
      s.leave()          # Esc, Yes: exit status 0 and a cleared terminal

Every failed check is recorded with the screen at that moment; `failed` tells the script's
outcome, which `finish` turns into the exit status. A working folder the session made itself is
removed when the `with` block ends (or by `remove_work`), whatever the outcome; one handed in
belongs to the caller. `stop` ends the tmux server and removes its socket file.
"""
import itertools
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time


# A script's own checks, beside those its sessions record: `failures` holds every failed one
# (a script adds a session's failures when the session ends), `finish` turns them into the exit
# status.
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what, file=sys.stderr)


def check(ok, what):
    if ok:
        print("ok:", what)
    else:
        fail(what)


def finish(name):
    if failures:
        sys.exit(1)
    print(f"{name}: all checks passed")


def remove_tmux_socket(name):
    """Removes the socket file a private tmux server (tmux -L name) leaves behind when it is
    killed; it lies in $TMUX_TMPDIR (else /tmp), not under TMPDIR."""
    folder = os.path.join(os.environ.get("TMUX_TMPDIR") or "/tmp", f"tmux-{os.geteuid()}")
    try:
        os.remove(os.path.join(folder, name))
    except FileNotFoundError:
        pass


class TarvelinSession:
    sessions = itertools.count()  # each session its own tmux server, even one started just after another

    def __init__(self, program, term="xterm-256color", locale="C.UTF-8", work=None, env=None,
                 runner=()):
        """`env` adds variables to the program's environment; `runner` is a command that runs the
        program (for instance setpriv to run it as another user)."""
        self.program = os.path.abspath(program)
        self.socket = f"tarvelin-e2e-{os.getpid()}-{next(TarvelinSession.sessions)}"
        self.own_work = work is None
        self.work = work or tempfile.mkdtemp(prefix="tarvelin-e2e-")
        self.env = dict(env or {})
        self.runner = list(runner)
        self.status_file = os.path.join(self.work, "status")
        self.term = term
        self.locale = locale
        self.failures = []

    # --- the terminal -------------------------------------------------------------------------
    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args], check=True,
                              capture_output=True, text=True).stdout

    def command_line(self):
        """The shell words that run the program: the runner's, then the program as it is given
        (some sessions give it with words of their own before it)."""
        return " ".join([*(shlex.quote(word) for word in self.runner), self.program])

    def start(self, ready="Esc Exit", timeout=10.0):
        """Starts the program in the working folder and waits for `ready` on the screen (the
        main screen's key bar); the shell records its exit status, then waits, so that the
        screen it leaves can still be read."""
        if os.path.exists(self.status_file):
            os.remove(self.status_file)
        env = {"TERM": self.term, "LC_ALL": self.locale, "ASAN_OPTIONS": "detect_leaks=0", **self.env}
        settings = " ".join(f"{name}={shlex.quote(value)}" for name, value in env.items())
        command = (f"cd {shlex.quote(self.work)} && env {settings} {self.command_line()}; "
                   f"echo status=$? > {shlex.quote(self.status_file)}; sleep 60")
        self.tmux("new-session", "-d", "-s", "e2e", "-x", "80", "-y", "24", "sh", "-c", command)
        ended = lambda: os.path.exists(self.status_file)  # noqa: E731
        if not self.wait_for(lambda: ready in self.text() or ended(), f"{ready!r} on the screen", timeout):
            return False
        if ready not in self.text():
            with open(self.status_file) as f:
                self.fail(f"the program ended ({f.read().strip()}) before {ready!r} showed:\n" + self.text())
            return False
        return True

    def restart(self, ready="Esc Exit"):
        """Ends the terminal session of a program that has ended and starts the program again in
        the same working folder, so that a second run finds the files the first one left."""
        self.tmux("kill-session", "-t", "e2e")
        return self.start(ready=ready)

    def stop(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        remove_tmux_socket(self.socket)

    def remove_work(self):
        """Removes the working folder if the session made it."""
        if self.own_work:
            shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        self.remove_work()
        return False

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "e2e").splitlines()

    def text(self):
        return "\n".join(self.screen())

    def row(self, row):
        """The text of a row counted from 1; empty past the screen's last line."""
        lines = self.screen()
        return lines[row - 1] if row - 1 < len(lines) else ""

    def cells(self, row, column, count):
        """The text at a row and column counted from 1, as the screen layouts give them."""
        return self.row(row).ljust(80)[column - 1:column - 1 + count]

    def cursor(self):
        """The cursor's row and column, counted from 1."""
        x, y = self.tmux("display-message", "-p", "-t", "e2e", "#{cursor_x} #{cursor_y}").split()
        return int(y) + 1, int(x) + 1

    # --- typing -------------------------------------------------------------------------------
    def key(self, *keys, literal=False):
        self.tmux("send-keys", "-t", "e2e", *(["-l"] if literal else []), *keys)
        time.sleep(0.15)  # one key at a time, as typed; an Esc never joins the next key

    def type_text(self, text):
        for ch in text:
            self.key(ch, literal=True)

    def price_bill(self):
        """Types a Treasury bill (type 0 by its quick key, settled 2 January and maturing 2 April
        1992, at a discount rate of 4, the basis list's offer) and calculates it: row 16 then
        shows its dollar price, 98.9888889."""
        self.key("0", literal=True)
        self.expect(3, 4, "0 US Treasury Bill", "security type")
        for text in ("010292", "040292", "4"):
            self.type_text(text)
            self.key("Enter")
        self.wait_for(self.shows("Basis"), "the trade basis list")
        self.key("Enter")
        self.key("F6")
        self.expect(16, 17, "  98.9888889", "the bill's dollar price")

    # --- checks -------------------------------------------------------------------------------
    def fail(self, what):
        self.failures.append(what)
        print("FAIL:", what, file=sys.stderr)

    def wait_for(self, predicate, what, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if predicate():
                return True
            time.sleep(0.05)
        self.fail(f"timed out waiting for {what}:\n" + self.text())
        return False

    def expect(self, row, column, text, what):
        if self.wait_for(lambda: self.cells(row, column, len(text)) == text,
                         f"{what} {text!r} at {row},{column}"):
            print(f"ok: {what} at {row},{column}: {text!r}")

    def shows(self, text):
        """A predicate for wait_for: the text stands anywhere on the screen."""
        return lambda: text in self.text()

    def expect_in_row(self, row, text, what):
        if self.wait_for(lambda: text in self.row(row), f"{what} {text!r} in row {row}"):
            print(f"ok: {what} in row {row}: {text!r}")

    def leave(self, cleared=True):
        """Esc and Yes: the program ends with status 0 and leaves the terminal cleared (or, with
        `cleared` False, as it was before the program started)."""
        self.key("Escape")
        self.wait_for(lambda: "Exit the TARVELIN?" in self.text(), "the exit question")
        self.key("y", literal=True)
        if self.wait_for(lambda: os.path.exists(self.status_file), "the program to end"):
            status = open(self.status_file).read().strip()
            if status != "status=0":
                self.fail(f"exit status: {status}")
            left = [line for line in self.screen() if line.strip()]
            if left and cleared:
                self.fail("the terminal was not cleared:\n" + "\n".join(left))

    def finish(self, name):
        if self.failures:
            sys.exit(1)
        print(f"{name}: all checks passed")
