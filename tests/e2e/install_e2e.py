#!/usr/bin/env python3
"""The installed programs: `cmake --install BUILD --prefix P` into a temporary prefix, then
P/bin/tarvelin started in tmux from an unrelated folder. The install holds the calculator, the
batch program and their companion files in P/lib/tarvelin, the links P/bin/tarvelin and
P/bin/tarvelin-batch, the man pages tarvelin(1) and tarvelin-batch(1) and the README. The
calculator prices a Treasury bill, opens help, whose topic "help" names the same version as
--version, and is left with Esc and Yes. The batch program, run from another unrelated folder,
names the same version and agrees with its worked examples (--self-test).

Then the installed table is made one the user may not write (read-only; as the superuser, the
program runs as nobody), with XDG_CONFIG_HOME in the temporary folder: the types screen names the
user's own copy, the first change makes it from the installed table with that one change, and
the next start reads it. A damaged copy and one that cannot be read are told at start-up, and the
installed table is used.

  install_e2e.py BUILD VERSION
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from installed_programs import MAN_PAGES, check_batch_program, check_man_page  # noqa: E402
from tarvelin_session import TarvelinSession, check, fail, failures, finish  # noqa: E402

BUILD, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
AS_SUPERUSER = os.geteuid() == 0
ROW_BYTES, NAME_BYTES = 52, 40
NEW_NAME = "0 My Treasury Bill"
IN_USE = "The installed security types table is in use."


def check_layout(prefix):
    folder = os.path.join(prefix, "lib", "tarvelin")
    for program in MAN_PAGES:
        link = os.path.join(prefix, "bin", program)
        check(os.path.islink(link) and not os.path.isabs(os.readlink(link)),
              f"bin/{program} is a relative link")
        check(os.path.realpath(link) == os.path.join(folder, program),
              f"the link leads to lib/tarvelin/{program}")
    for name in ("BONDTYPE", "TARVELIN.HLP", "bond.dbd"):
        check(os.path.isfile(os.path.join(folder, name)), f"{name} beside the installed programs")
    check(os.path.getsize(os.path.join(folder, "BONDTYPE")) == 15 * ROW_BYTES, "BONDTYPE holds fifteen rows")
    check(os.path.isfile(os.path.join(prefix, "share", "doc", "tarvelin", "README.md")), "the README as documentation")
    for program, name_line in MAN_PAGES.items():
        check_man_page(os.path.join(prefix, "share", "man", "man1", f"{program}.1.gz"), name_line, VERSION)


def bill_and_help(program, elsewhere):
    """The installed program from an unrelated folder: a bill priced, help opened, left."""
    with TarvelinSession(program, work=elsewhere) as s:
        s.price_bill()
        s.key("F1")
        s.expect(24, 2, "Home Top", "the help viewer's key bar")
        s.key("h", literal=True)  # Help on Help: the topic "help"
        s.key("Enter")
        s.wait_for(s.shows("Using the help window"), "the topic \"help\"")
        s.wait_for(s.shows(f"This is TARVELIN version {VERSION}."), "the version in the topic \"help\"")
        s.key("Escape")
        s.expect(16, 17, "  98.9888889", "the results again after help")
        s.leave()
        failures.extend(s.failures)
    version = subprocess.run([program, "--version"], capture_output=True, text=True).stdout
    check(version.startswith(f"tarvelin {VERSION}\n"), f"--version names {VERSION}: {version!r}")


class OwnTableJourneys:
    """The installed program run by a user who may not write its table."""

    def __init__(self, program, folder, scratch):
        self.program, self.folder = program, folder
        self.installed = os.path.join(folder, "BONDTYPE")
        config = os.path.join(scratch, "config")
        os.mkdir(config)
        os.chmod(config, 0o777)  # the user's, whoever runs the program
        self.own = os.path.join(config, "tarvelin", "BONDTYPE")
        self.work = os.path.join(scratch, "work")
        os.mkdir(self.work)
        os.chmod(self.work, 0o777)
        self.env = {"XDG_CONFIG_HOME": config, "HOME": os.path.join(scratch, "home")}
        os.chmod(self.installed, 0o444)
        os.chmod(folder, 0o555)

    def session(self):
        return TarvelinSession(self.program, work=self.work, env=self.env,
                               runner=NOBODY if AS_SUPERUSER else ())

    def run(self):
        with open(self.installed, "rb") as f:
            installed = f.read()
        self.first_change(installed)
        self.next_start_reads_the_copy()
        self.refused_copies(installed)
        with open(self.installed, "rb") as f:
            check(f.read() == installed, "the installed table was never written")

    def first_change(self, installed):
        s = self.session()
        try:
            s.start()
            s.key("F9")
            s.wait_for(s.shows("Security Types and Calculation Conventions"), "the types screen")
            s.expect_in_row(22, "Changes are saved in ", "the file line")
            s.expect_in_row(22, self.own[-40:], "the file line names the user's copy")
            check(not os.path.exists(self.own), "no copy before the first change")
            s.key("F3")
            s.type_text(NEW_NAME)
            for _ in range(6):  # the row's six fields
                s.key("Enter")
            if s.wait_for(s.shows("Update : Save Changes ?"), "the save question"):
                s.key("y", literal=True)
            s.expect(6, 1, NEW_NAME, "the changed row")
            s.key("Escape")
            s.wait_for(lambda: "F9 Conv" in s.row(24), "the main screen")
            s.leave()
        finally:
            s.stop()
            failures.extend(s.failures)
        want = NEW_NAME.encode().ljust(NAME_BYTES, b"\0") + installed[NAME_BYTES:]
        with open(self.own, "rb") as f:
            check(f.read() == want, "the copy holds the installed table's bytes with the one change")

    def next_start_reads_the_copy(self):
        s = self.session()
        try:
            s.start()
            s.key("Space")  # any key but a quick key opens the type list
            s.wait_for(s.shows(NEW_NAME), "the changed name in the type list")
            s.key("Enter")  # chooses the type the list opened on
            s.leave()
        finally:
            s.stop()
            failures.extend(s.failures)

    def refused_copies(self, installed):
        default_name = installed[:NAME_BYTES].split(b"\0")[0].decode()
        for what, damage, message in (
                ("damaged", lambda: os.truncate(self.own, 100), "is damaged."),
                ("unreadable", lambda: os.chmod(self.own, 0), "Can't read file ")):
            with open(self.own, "wb") as f:
                f.write(NEW_NAME.encode().ljust(NAME_BYTES, b"\0") + installed[NAME_BYTES:])
            os.chmod(self.own, 0o666)
            damage()
            s = self.session()
            try:
                s.start(ready="Ok")
                s.wait_for(s.shows(message), f"the {what} copy told at start-up")
                s.wait_for(s.shows(IN_USE), "the installed table in use")
                s.key("Enter")
                s.wait_for(lambda: "Esc Exit" in s.row(24), "the main screen after the message")
                s.key("Space")
                s.wait_for(s.shows(default_name), f"with a {what} copy the installed names in the type list")
                s.key("Enter")
                s.leave()
            finally:
                s.stop()
                failures.extend(s.failures)
            print(f"{what} copy: {'checked' if not failures else 'FAILED'}")


def journeys(scratch):
    prefix = os.path.join(scratch, "prefix")
    done = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], capture_output=True, text=True)
    if done.returncode != 0:
        fail(f"cmake --install failed:\n{done.stdout}{done.stderr}")
        return
    check_layout(prefix)
    program = os.path.join(prefix, "bin", "tarvelin")
    elsewhere = os.path.join(scratch, "elsewhere")
    os.mkdir(elsewhere)
    bill_and_help(program, elsewhere)
    batch_folder = os.path.join(scratch, "batch")
    os.mkdir(batch_folder)
    check_batch_program(os.path.join(prefix, "bin", "tarvelin-batch"), batch_folder, VERSION)
    OwnTableJourneys(program, os.path.join(prefix, "lib", "tarvelin"), scratch).run()


def main():
    scratch = tempfile.mkdtemp(prefix="tarvelin-install-")
    try:
        os.chmod(scratch, 0o755)  # the program runs as nobody too
        journeys(scratch)
    finally:
        for root, dirs, _ in os.walk(scratch):  # the read-only folders, writable again to go
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        shutil.rmtree(scratch, ignore_errors=True)
    finish("install_e2e")


main()
