#!/usr/bin/env python3
"""The README's set-up commands as a new user runs them, in a fresh clone of the checkout (its
committed state: git clone into a temporary folder).

1. The README's run command, typed in the clone in tmux, builds the program from nothing and
   starts it: the main screen shows, and Esc and Yes end it with status 0.
2. The clone stays clean: the build folder and the security database files are ignored.
3. The build folder's BONDTYPE is the user's: a changed table survives a rebuild that makes the
   writer of the default table anew.
4. The same command run from an unrelated folder starts the program in that folder.
5. The README's package command makes the Debian package of the project's version.

  readme_e2e.py SOURCE VERSION
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from faults_e2e import FaultSession  # noqa: E402  (found through the path set just above)
from tarvelin_session import check, fail, failures, finish  # noqa: E402

SOURCE, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
BUILD_JOBS = "4"            # the machine is shared with the rest of the tests
FIRST_BUILD_SECONDS = 480   # the first run builds the whole program
ROW_BYTES, NAME_BYTES = 52, 40
class CommandSession(FaultSession):
    """A session whose program is a command line, run by the shell in the working folder as a
    user types it; the shell's status file lies beside that folder, not in it."""

    def __init__(self, command, work):
        super().__init__("/", work=work, env={"CMAKE_BUILD_PARALLEL_LEVEL": BUILD_JOBS})
        self.command = command
        self.status_file = work + ".status"

    def command_line(self):
        return self.command

    def leave(self):
        # The terminal shows the build's lines again once the program has given it back.
        super().leave(cleared=False)


def setup_commands(readme):
    """The commands of the README's set-up section: its indented lines, in order."""
    with open(readme) as f:
        text = f.read()
    start = text.index("## Set-up")
    end = text.index("\n## ", start + 1)
    return [line.strip() for line in text[start:end].splitlines() if line.startswith("    ")]


def git(clone, *args):
    return subprocess.run(["git", "-C", clone, *args], capture_output=True, text=True)


def run_command_in_clone(clone, command):
    s = CommandSession(command, clone)
    try:
        if s.start(timeout=FIRST_BUILD_SECONDS):
            print(f"ok: {command!r} built the program and showed the main screen")
            s.leave()
    finally:
        s.stop()
        failures.extend(s.failures)


def table_survives_a_rebuild(clone):
    """Changes the build folder's table as the types screen would, then makes the build write
    the default table's writer anew, as a change of the types sources does."""
    table = os.path.join(clone, "build", "bin", "BONDTYPE")
    with open(table, "rb") as f:
        rows = bytearray(f.read())
    rows[0:NAME_BYTES] = b"0 Changed On The Types Screen".ljust(NAME_BYTES, b"\0")
    with open(table, "wb") as f:
        f.write(rows)
    writer = os.path.join(clone, "build", "tools", "bondtype_writer")
    written = os.path.getmtime(writer)
    time.sleep(1.1)  # a newer time stamp for make
    os.utime(os.path.join(clone, "types", "security_types.cpp"))
    return table, bytes(rows), writer, written


def started_where_run(clone, elsewhere):
    s = CommandSession(os.path.join(clone, "scripts", "run.sh"), elsewhere)
    try:
        if s.start(timeout=FIRST_BUILD_SECONDS):
            pid = s.program_pid()
            if pid is None:
                s.fail("no program process under the shell")
            else:
                cwd = os.readlink(f"/proc/{pid}/cwd")
                exe = os.readlink(f"/proc/{pid}/exe")
                check(cwd == elsewhere, f"the program runs in the folder the command was run from ({cwd})")
                check(exe == os.path.join(clone, "build", "bin", "tarvelin"), "the build folder's program")
            s.leave()
    finally:
        s.stop()
        failures.extend(s.failures)


def journeys(scratch):
    clone = os.path.join(scratch, "clone")
    cloned = subprocess.run(["git", "clone", "-q", SOURCE, clone], capture_output=True, text=True)
    if cloned.returncode != 0:
        fail(f"git clone of {SOURCE} failed (the tests run from a git checkout): {cloned.stderr}")
        return
    commands = setup_commands(os.path.join(clone, "README.md"))
    if not commands:
        fail("the README's set-up section shows no command")
        return
    run_command = commands[0]
    package_commands = [c for c in commands if "package" in c and not c.startswith("sudo")]

    run_command_in_clone(clone, run_command)
    status = git(clone, "status", "--porcelain", "--ignored=no").stdout
    check(status == "", f"the clone is clean after the run: {status!r}")
    ignored = git(clone, "check-ignore", "TARVELIN.DAT", "TARVELIN.K01", "scripts/TARVELIN.DAT").stdout.split()
    check(len(ignored) == 3, f".gitignore covers the database files: {ignored}")

    table, changed, writer, written = table_survives_a_rebuild(clone)
    elsewhere = os.path.join(scratch, "elsewhere")
    os.mkdir(elsewhere)
    started_where_run(clone, elsewhere)
    check(os.path.getmtime(writer) > written, "the rebuild made the table's writer anew")
    with open(table, "rb") as f:
        check(f.read() == changed, "the build folder's changed BONDTYPE survived the rebuild")

    if len(package_commands) != 1:
        fail(f"the README's set-up section shows no one package command: {commands}")
        return
    made = subprocess.run(package_commands[0], shell=True, cwd=clone, capture_output=True, text=True,
                          env={**os.environ, "CMAKE_BUILD_PARALLEL_LEVEL": BUILD_JOBS})
    packages = glob.glob(os.path.join(clone, "build", "packages", f"tarvelin_{VERSION}_*.deb"))
    printed = made.stdout.strip().splitlines()[-1:]
    check(made.returncode == 0 and len(packages) == 1 and printed == packages,
          f"{package_commands[0]!r} made the package of version {VERSION} and named it: {printed}")
    if made.returncode != 0:
        print(made.stdout[-2000:], made.stderr[-2000:], file=sys.stderr)


def main():
    scratch = tempfile.mkdtemp(prefix="tarvelin-readme-")
    try:
        journeys(scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    finish("readme_e2e")


main()
