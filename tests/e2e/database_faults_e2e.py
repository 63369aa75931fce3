#!/usr/bin/env python3
"""Faults of the security database under the real program in tmux: a full disk during a Save,
read-only database files and a read-only folder, a second program and an outside writer holding
the database, a foreign or damaged TARVELIN.DAT, and links, folders and FIFOs where the files
belong (the working folder deleted under the program among them). Each journey must end in a clear message on
the screen, the record on the screen kept, the securities stored before intact and loadable, the
database files untouched where they must not be written, and a normal exit (status 0, terminal
cleared).

  database_faults_e2e.py PROGRAM [JOURNEY...]

Runs as root (mounting a small file system, running the program as user nobody).
"""
import hashlib
import itertools
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)


from faults_e2e import FaultSession, check_database  # noqa: E402  (found through the path above)

DATABASE = ("TARVELIN.DAT", "TARVELIN.K01")
COMPANIONS = ("BONDTYPE", "TARVELIN.HLP", "bond.dbd")
SESSION_NUMBERS = itertools.count(1)
AS_NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


class DatabaseSession(FaultSession):
    """A session that also tries Saves that may fail, answers the messages they show and loads
    securities back; optionally runs the program as user nobody."""

    def __init__(self, program, work, as_nobody=False):
        super().__init__(program, work=work)
        # A tmux server of its own even where a finished session's object id comes round again.
        self.socket += f"-{next(SESSION_NUMBERS)}"
        if as_nobody:
            self.program = " ".join(AS_NOBODY + [self.program])

    def restart(self):
        """Starts the program again in the same folder once the old terminal server is gone: a
        new session asked of a server that is just exiting fails."""
        self.stop()
        socket = os.path.join(os.environ.get("TMUX_TMPDIR", "/tmp"), f"tmux-{os.getuid()}", self.socket)
        deadline = time.time() + 5
        while os.path.exists(socket) and time.time() < deadline:
            time.sleep(0.05)
        return self.start()

    def main_screen(self):
        return self.wait_for(lambda: "F2 Sav" in self.row(24), "the main screen's key bar")

    def try_save(self, security_id, question=None):
        """Types a security of type 3 and presses Enter on the Save form's last field; a question
        expected before the form is answered Yes."""
        self.key("F10")
        self.main_screen()
        self.key("3", literal=True)
        self.wait_for(self.shows("3 Agency"), "the security type")
        self.key("F2")
        if question is not None:
            self.answer_message(question, "the question before the Save form", answer="y")
        self.wait_for(lambda: "Tab Back" in self.row(24), "the Save form")
        self.type_text(security_id)
        self.key("Enter")
        self.type_text("Fault " + security_id)
        self.key("Enter")

    def refused_before_the_form(self, key, texts, what):
        """A Save (F2) or Load (F5) whose database check refuses: one message holding every
        text, no question before it, and the main screen again with the security type kept."""
        self.key("F10")
        self.main_screen()
        self.key("3", literal=True)
        self.wait_for(self.shows("3 Agency"), "the security type")
        self.key(key)
        if self.wait_for(lambda: all(t in self.text() for t in texts), f"{what}: {texts}", timeout=5.0):
            print(f"ok: {what}: {texts}")
            if "Create it?" in self.text():
                self.fail(f"{what}: a database is offered that cannot be made")
            self.key("Enter")
            self.wait_for(lambda: texts[0] not in self.text(), "the message to close")
        if self.main_screen():
            self.expect_in_row(3, "3 Agency", "the security kept on the screen")

    def answer_message(self, text, what, answer="Enter"):
        """Waits for a message box or question holding the text and answers it (Enter unless
        told); five seconds is far beyond any answer the program owes, locked or not."""
        if self.wait_for(self.shows(text), f"{what}: {text!r}", timeout=5.0):
            print(f"ok: {what}: {text!r}")
            self.key(answer, literal=len(answer) == 1)
            self.wait_for(lambda: text not in self.text(), f"the message {text!r} to close")

    def back_to_main_screen(self, security_id):
        """Esc on the form shown again after a refused Save or Load: the main screen comes back
        with the security still on it, and the Security ID typed in the abandoned Save form is
        no longer shown (it was never stored)."""
        self.key("Escape")
        if self.main_screen():
            self.expect_in_row(3, "3 Agency", "the security kept on the screen")
            if self.wait_for(lambda: security_id not in self.row(11), f"the unsaved ID {security_id} to go"):
                print(f"ok: the unsaved ID {security_id} is no longer on the screen")

    def save_again(self, security_id):
        """Saves the security on the screen under the ID and description of try_save."""
        self.key("F2")
        self.wait_for(lambda: "Tab Back" in self.row(24), "the Save form")
        self.type_text(security_id)
        self.key("Enter")
        self.type_text("Fault " + security_id)
        self.key("Enter")

    def load(self, security_id):
        """Loads a security by its Security ID; True when it stands on the screen."""
        self.key("F10")
        self.main_screen()
        self.key("F5")
        if not self.wait_for(self.shows("Key Selection"), "the key selection list"):
            return False
        self.key("Enter")  # Security ID
        self.type_text(security_id)
        self.key("Enter")
        return self.wait_for(lambda: security_id in self.row(11) and "Fault " + security_id in self.row(11)
                             and self.key_bar_has_del(), f"{security_id} loaded")

    def load_all(self, ids):
        for security_id in ids:
            if self.load(security_id):
                print(f"ok: {security_id} loads")


def digests(folder):
    result = {}
    for name in DATABASE:
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            result[name] = hashlib.sha256(f.read()).hexdigest()
    return result


def expect_unchanged(s, before, what):
    after = digests(s.work)
    if after != before:
        s.fail(f"{what}: the database files were written")
    else:
        print(f"ok: {what}: the database files' bytes are unchanged")


def stored_ids(folder):
    result = subprocess.run(["sqlite3", os.path.join(folder, "TARVELIN.DAT"), "SELECT id FROM bond"],
                            capture_output=True, text=True)
    return set(result.stdout.split())


# --- 1. A full disk ---------------------------------------------------------------------------
def full_disk(program):
    """Saves on a 256 KiB file system filled to the last byte: the Save is refused with the
    store's words, the security stays on the screen, the stored ones stay whole; once room is
    made the same Save succeeds."""
    work = tempfile.mkdtemp(prefix="tarvelin-full-")
    s = DatabaseSession(program, work)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", work],
                             capture_output=True, text=True)
    if mounted.returncode != 0:
        s.fail(f"cannot mount a small file system: {mounted.stderr.strip()}")
        return s
    reported = []
    filler = os.path.join(work, "filler")
    try:
        s.start()
        for n, sid in enumerate(("D1", "D2")):
            if s.save(sid, first=n == 0):
                reported.append(sid)
        subprocess.run(["dd", "if=/dev/zero", f"of={filler}", "bs=4k"], capture_output=True)
        before = digests(work)
        s.try_save("D3")
        s.answer_message("database or disk is full", "the store's report of the full disk")
        s.answer_message("Ret Code ADD", "the layer's report of the refused add")
        s.back_to_main_screen("D3")
        expect_unchanged(s, before, "the refused Save")
        if "D3" in stored_ids(work):
            s.fail("the refused Save is stored")
        os.remove(filler)
        s.save_again("D3")  # the security kept on the screen, saved again with room on the disk
        if s.wait_for(s.key_bar_has_del, "the Save with room again"):
            reported.append("D3")
        s.load_all(reported)
        s.leave()
    finally:
        s.stop()
        check_database(s, reported)
        subprocess.run(["umount", work], capture_output=True)
        shutil.rmtree(work, ignore_errors=True)
    return s


# --- 2. Read-only files and folder ------------------------------------------------------------
def program_copy_for_nobody(program, folder):
    """The program and its companion files copied where user nobody can run and read them."""
    os.makedirs(folder)
    source = os.path.dirname(os.path.abspath(program))
    for name in (os.path.basename(program),) + COMPANIONS:
        shutil.copy2(os.path.join(source, name), folder)
    os.chmod(folder, 0o755)
    return os.path.join(folder, os.path.basename(program))


def read_only(program):
    """As user nobody: read-only database files refuse Save and Load with clear messages; in a
    read-only folder Save is refused and Load still works; a new database cannot be made there.
    Nothing stored before is lost or changed."""
    root = tempfile.mkdtemp(prefix="tarvelin-ro-")
    os.chmod(root, 0o755)
    copy = program_copy_for_nobody(program, os.path.join(root, "bin"))
    work = os.path.join(root, "work")
    os.makedirs(work)
    shutil.chown(work, "nobody", "nogroup")
    s = DatabaseSession(copy, work, as_nobody=True)
    reported = []
    try:
        s.start()
        for n, sid in enumerate(("R1", "R2")):
            if s.save(sid, first=n == 0):
                reported.append(sid)
        s.leave()

        # Read-only files in a folder the program may write.
        for name in DATABASE:
            os.chmod(os.path.join(work, name), 0o444)
        before = digests(work)
        s.restart()
        s.try_save("R3")
        s.answer_message("attempt to write a readonly database", "the store's report of read-only files")
        s.answer_message("Ret Code ADD", "the layer's report of the refused add")
        s.back_to_main_screen("R3")
        s.key("F5")
        s.answer_message("Unable to read or write database", "Load of read-only files")
        s.main_screen()
        expect_unchanged(s, before, "read-only files")
        s.leave()

        # Files the program may write in a folder it may not: no Save can write its journal
        # there, so the check names the folder before the Save form.
        not_writable = ["The folder of the database", work, "is not writable"]
        for name in DATABASE:
            os.chmod(os.path.join(work, name), 0o644)
        os.chmod(work, 0o555)
        s.restart()
        s.refused_before_the_form("F2", not_writable, "Save in a read-only folder")
        expect_unchanged(s, before, "a read-only folder")
        s.load_all(reported)
        s.leave()

        # No database yet, and a read-only folder to make it in: none is offered.
        os.chmod(work, 0o755)
        for name in DATABASE:
            os.remove(os.path.join(work, name))
        os.chmod(work, 0o555)
        s.restart()
        s.refused_before_the_form("F2", not_writable, "the first Save in a read-only folder")
        if any(os.path.exists(os.path.join(work, name)) for name in DATABASE):
            s.fail("database files appeared in a read-only folder")
        s.leave()
    finally:
        s.stop()
        os.chmod(work, 0o755)
        shutil.rmtree(root, ignore_errors=True)
    return s


# --- 3. The database held by another ----------------------------------------------------------
def held(program):
    """Two programs on one folder while an outside connection holds the database, first for
    writing only, then wholly: Save and Load say the record is locked, at once and without a
    hang; once it lets go, a Save in one program is loaded in the other."""
    work = tempfile.mkdtemp(prefix="tarvelin-held-")
    first = DatabaseSession(program, work)
    second = DatabaseSession(program, work)
    reported = []
    try:
        first.start()
        if first.save("H1", first=True):
            reported.append("H1")
        second.start()
        for lock in ("IMMEDIATE", "EXCLUSIVE"):
            holder = sqlite3.connect(os.path.join(work, "TARVELIN.DAT"), isolation_level=None)
            holder.execute("ATTACH DATABASE ? AS k01", (os.path.join(work, "TARVELIN.K01"),))
            holder.execute(f"BEGIN {lock}")
            holder.execute("SELECT count(*) FROM main.sqlite_master").fetchall()
            holder.execute("SELECT count(*) FROM k01.sqlite_master").fetchall()
            first.try_save("H2")
            first.answer_message("Record in File TARVELIN is locked", f"Save under a {lock} hold")
            first.back_to_main_screen("H2")
            if lock == "EXCLUSIVE":
                second.key("F5")
                second.answer_message("Record in File TARVELIN is locked", "Load under an EXCLUSIVE hold")
                second.main_screen()
            else:
                second.load_all(["H1"])
            holder.execute("ROLLBACK")
            holder.close()
        first.save_again("H2")  # the same security, saved once the holder has let go
        if first.wait_for(first.key_bar_has_del, "the Save after the holder let go"):
            reported.append("H2")
        second.load_all(["H2", "H1"])
        first.leave()
        second.leave()
    finally:
        first.stop()
        second.stop()
        check_database(first, reported)
        shutil.rmtree(work, ignore_errors=True)
    first.failures += second.failures
    return first


# --- 4. A foreign or damaged database ---------------------------------------------------------
def text_files(work):
    for name in DATABASE:
        with open(os.path.join(work, name), "w") as f:
            f.write("Settlement,Maturity,Coupon\n06-15-93,06-15-03,7.25\n" * 40)
    return "file is not a database"


def other_database(work):
    for name in DATABASE:
        db = sqlite3.connect(os.path.join(work, name))
        db.execute("CREATE TABLE bond (id TEXT, price REAL)")
        db.execute("INSERT INTO bond VALUES ('F1', 99.5)")
        db.commit()
        db.close()
    return "is not a TARVELIN database"


def damaged_copy(program):
    """Our own database with the page of its records overwritten."""
    def make(work):
        s = DatabaseSession(program, work)
        try:
            s.start()
            s.save("F1", first=True)
            s.leave()
        finally:
            s.stop()
        with open(os.path.join(work, "TARVELIN.DAT"), "r+b") as f:
            f.seek(4096)  # the second page, the root of the records' table
            f.write(b"\xa5" * 512)
        return "database disk image is malformed"
    return make


def foreign(program):
    """Load and Save on a TARVELIN.DAT that is text, another program's SQLite database, or a
    damaged copy of ours: each shows the store's words for it, never writes the files, and the
    program goes on to a normal exit."""
    failures = []
    for what, make in (("a text file", text_files), ("another SQLite database", other_database),
                       ("a damaged copy", damaged_copy(program))):
        work = tempfile.mkdtemp(prefix="tarvelin-foreign-")
        reason = make(work)
        before = digests(work)
        s = DatabaseSession(program, work)
        try:
            s.start()
            s.key("F5")
            if s.wait_for(lambda: reason in s.text() or "Key Selection" in s.text(), f"Load on {what}"):
                if "Key Selection" in s.text():  # the damage lies past the tables: the read fails
                    s.key("Enter")
                    s.key("Enter")
                    s.answer_message(reason, f"reading {what}")
                    s.answer_message("Ret Code FIND", "the layer's report of the failed find")
                    s.answer_message("Record not found.", "the end of the Load")
                    s.wait_for(s.shows("Key Selection"), "the key selection list again")
                    s.key("Escape")
                else:
                    s.answer_message(reason, f"Load on {what}")
                    s.answer_message("Ret Code OPEN", "the layer's report of the refused open")
            s.main_screen()
            s.try_save("F2")
            s.answer_message(reason, f"Save on {what}")
            s.answer_message("Ret Code", "the layer's report")
            s.back_to_main_screen("F2")
            expect_unchanged(s, before, what)
            s.leave()
        finally:
            s.stop()
            shutil.rmtree(work, ignore_errors=True)
        failures += s.failures
    s.failures = failures
    return s


# --- 5. Links, folders and FIFOs where the files belong ---------------------------------------
def hostile_files(program):
    """A dangling link as TARVELIN.DAT, a folder as TARVELIN.DAT, the working folder deleted under
    the running program, and bond.dbd a FIFO: each is named as what it is, nothing is created
    through a link or offered that cannot be made, no Save freezes, and the program leaves
    normally."""
    root = tempfile.mkdtemp(prefix="tarvelin-hostile-")
    sessions = []

    def session(name, lay_out, program_path=program):
        """The program started in a fresh folder of the root, laid out by lay_out(folder) first;
        its exit status is kept beside the folder, which may be gone by the end."""
        work = os.path.join(root, name)
        os.makedirs(work)
        lay_out(work)
        s = DatabaseSession(program_path, work)
        s.status_file = os.path.join(root, f"status-{name}")
        sessions.append(s)
        s.start()
        return s

    try:
        # A dangling link: Save and Load refuse it by name; nothing appears at its target.
        target = os.path.join(root, "elsewhere.DAT")
        s = session("link", lambda work: os.symlink(target, os.path.join(work, "TARVELIN.DAT")))
        link = ["Cannot use the database file", "TARVELIN.DAT", "It is a symbolic link, not a plain file."]
        s.refused_before_the_form("F2", link, "Save through a dangling link")
        s.refused_before_the_form("F5", link, "Load through a dangling link")
        if os.path.exists(target):
            s.fail("a database was created through the link")
        s.leave()
        s.stop()

        # A folder where the data file belongs.
        def folder_as_data_file(work):
            os.makedirs(os.path.join(work, "TARVELIN.DAT"))
            open(os.path.join(work, "TARVELIN.K01"), "w").close()
        s = session("folder", folder_as_data_file)
        folder = ["Cannot use the database file", "TARVELIN.DAT", "It is a directory, not a plain file."]
        s.refused_before_the_form("F5", folder, "Load of a folder")
        s.refused_before_the_form("F2", folder, "Save into a folder")
        s.leave()
        s.stop()

        # The working folder deleted while the program runs.
        s = session("gone", lambda work: None)
        os.rmdir(s.work)
        gone = ["The folder of the database", s.work, "does not exist."]
        s.refused_before_the_form("F2", gone, "Save in a deleted folder")
        s.refused_before_the_form("F5", gone, "Load in a deleted folder")
        s.leave()
        s.stop()

        # bond.dbd a FIFO beside the program: the Save is refused at once, never frozen.
        copy = program_copy_for_nobody(program, os.path.join(root, "bin"))
        dictionary = os.path.join(root, "bin", "bond.dbd")
        os.remove(dictionary)
        os.mkfifo(dictionary)
        s = session("fifo", lambda work: None, copy)
        s.try_save("P1", question="Create it?")
        s.answer_message("Cannot use the store dictionary", "the dictionary's message")
        s.answer_message("Ret Code OPEN", "the layer's report of the refused open")
        s.back_to_main_screen("P1")
        s.leave()
        s.stop()
    finally:
        for s in sessions:
            s.stop()
        shutil.rmtree(root, ignore_errors=True)
    result = sessions[-1] if sessions else DatabaseSession(program, root)
    result.failures = [f for s in sessions for f in s.failures]
    return result


def main():
    program = sys.argv[1]
    journeys = (full_disk, read_only, held, foreign, hostile_files)
    chosen = [j for j in journeys if j.__name__ in sys.argv[2:]] or journeys
    failed = False
    for journey in chosen:
        started = time.time()
        session = journey(program)
        print(f"{journey.__name__}: {time.time() - started:.1f} s")
        print(f"{journey.__name__}: {'FAILED' if session.failures else 'passed'}")
        failed = failed or bool(session.failures)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
