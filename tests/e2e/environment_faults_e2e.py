#!/usr/bin/env python3
"""Faults of the program's surroundings under the real program in tmux: its companion files
missing, short, over-long, unreadable, damaged, FIFOs, or holding codes out of range; a terminal
that is too small, changes size under an open box, has no colours or cannot place its cursor;
and a comma-decimal locale. Every journey runs a copy of the program with its companion files
in a folder of its own, so the build's files are never changed; each must end in the program's
own message or a sound default, with the files as they were and the terminal given back at the
end.

  environment_faults_e2e.py PROGRAM
"""
import os
import random
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from faults_e2e import FaultSession  # noqa: E402  (found through the path set just above)

COMPANIONS = ("BONDTYPE", "TARVELIN.HLP", "bond.dbd")
ROW_BYTES = 52
NAME_BYTES = 40
ROWS = 15
NO_ONE = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
HELP_FAILED = "Unable to load requested help topic"


class EnvironmentSession(FaultSession):
    """A session on a copy of the program in a folder of its own, on a terminal of any size,
    optionally run as the unprivileged user nobody (root reads files whatever their mode)."""

    def __init__(self, program, term="xterm-256color", locale="C.UTF-8", as_nobody=False, env=None):
        self.folder = tempfile.mkdtemp(prefix="tv-env-")
        os.chmod(self.folder, 0o755)
        for name in ("tarvelin",) + COMPANIONS:
            source = program if name == "tarvelin" else os.path.join(os.path.dirname(program), name)
            shutil.copy2(source, os.path.join(self.folder, name))
        super().__init__(os.path.join(self.folder, "tarvelin"), term=term, locale=locale,
                         work=os.path.join(self.folder, "work"))
        os.mkdir(self.work)
        os.chmod(self.work, 0o777)
        self.as_nobody = as_nobody
        self.env = env or {}  # further environment variables of the program

    def path(self, name):
        return os.path.join(self.folder, name)

    def price_bill(self, rate):
        """With the Treasury bill type chosen: settled 2 January, maturing 2 April 1992, at the
        discount rate typed as `rate`; Discount from the basis list, then Calculate. True when
        the basis list opened."""
        for keys in ("010292", "040292", rate):
            self.type_text(keys)
            self.key("Enter")
        opened = self.wait_for(self.shows("Basis"), "the trade basis list")
        self.key("Enter")
        self.key("F6")
        return opened

    def start(self, columns=80, rows=24, ready="Esc Exit"):
        """Starts the program on a terminal of the given size and waits for `ready` on it."""
        if os.path.exists(self.status_file):
            os.remove(self.status_file)
        runner = " ".join(NO_ONE) + " " if self.as_nobody else ""
        extra = "".join(f"{name}={value} " for name, value in self.env.items())
        command = (f"cd {self.work} && env TERM={self.term} LC_ALL={self.locale} {extra}"
                   f"ASAN_OPTIONS=detect_leaks=0 {runner}{self.program}; "
                   f"echo status=$? > {self.status_file}; sleep 60")
        self.tmux("new-session", "-d", "-s", "e2e", "-x", str(columns), "-y", str(rows),
                  "sh", "-c", command)
        return self.wait_for(self.shows(ready), f"{ready!r} on the screen")

    def has_session(self):
        return subprocess.run(["tmux", "-L", self.socket, "has-session", "-t", "e2e"],
                              capture_output=True).returncode == 0

    def resize(self, columns, rows):
        self.tmux("resize-window", "-t", "e2e", "-x", str(columns), "-y", str(rows))

    def status(self):
        if not self.wait_for(lambda: os.path.exists(self.status_file), "the program to end"):
            return None
        time.sleep(0.1)
        with open(self.status_file) as f:
            return f.read().strip()

    def expect_restored(self):
        """The terminal is out of the program's full-screen mode."""
        if self.tmux("display-message", "-p", "-t", "e2e", "#{alternate_on}").strip() != "0":
            self.fail("the terminal was left in the program's screen")

    def close(self):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    # --- the main screen's type list ----------------------------------------------------------
    def type_list(self):
        """Opens the Security Type list, reads its fifteen names and closes it with Enter, which
        keeps the type the list opened on."""
        self.key("Space")
        utf8 = "UTF" in self.locale
        corners = ("\u250c", "\u2510") if utf8 else ("+", "+")
        title = "Security Type"
        if not self.wait_for(lambda: any(corners[0] in line and title in line for line in self.screen()),
                             "the type list"):
            return []
        lines = self.screen()
        top = next(i for i, line in enumerate(lines) if corners[0] in line and title in line)
        at = lines[top].index(title)
        left, right = lines[top].rfind(corners[0], 0, at), lines[top].find(corners[1], at)
        names = [lines[top + 1 + i][left + 1:right].rstrip() for i in range(ROWS)]
        self.key("Enter")
        self.wait_for(lambda: "Esc Exit" in self.row(24) and "F9 Conv" in self.row(24), "the main screen")
        return names


def names_of(table):
    """The type names a table of rows gives: each name up to its first NUL."""
    rows = [table[i * ROW_BYTES:(i + 1) * ROW_BYTES] for i in range(ROWS)]
    return [row[:NAME_BYTES].split(b"\0")[0].decode("latin-1") for row in rows]


def renamed(table, rows, label):
    """The table with the names of the given rows replaced, each kept as its row's quick key."""
    out = bytearray(table)
    for i in rows:
        key = chr(table[i * ROW_BYTES])
        name = f"{key} {label} row {i}".encode().ljust(NAME_BYTES, b"\0")
        out[i * ROW_BYTES:i * ROW_BYTES + NAME_BYTES] = name
    return bytes(out)


# --- 1. BONDTYPE ------------------------------------------------------------------------------
def bondtype_journeys(program):
    with open(os.path.join(os.path.dirname(program), "BONDTYPE"), "rb") as f:
        installed = f.read()
    defaults = names_of(installed)  # the build writes the built-in defaults
    short = renamed(installed, range(10), "Short")[:10 * ROW_BYTES]
    extra_row = renamed(installed, [0], "Sixteenth")[:ROW_BYTES]
    long_ = renamed(installed, range(ROWS), "Long") + extra_row * 4 + b"\x7f" * 12
    cases = [
        # what the folder holds, the names the list must show, the types screen's message
        ("missing", None, defaults, "Can't find file {}."),
        ("short", short, names_of(renamed(installed, range(10), "Short")), None),
        ("over-long", long_, names_of(long_), None),
        ("unreadable", installed, defaults, "Can't read file {}."),
    ]
    assert len(short) == 520 and len(long_) == 1000
    sessions = []
    for what, content, names, message in cases:
        s = EnvironmentSession(program, as_nobody=(what == "unreadable"))
        sessions.append(s)
        try:
            bondtype = s.path("BONDTYPE")
            if content is None:
                os.remove(bondtype)
            else:
                with open(bondtype, "wb") as f:
                    f.write(content)
                if what == "unreadable":
                    os.chmod(bondtype, 0o600)  # root's file, which nobody may not read
            if not s.start():
                continue
            shown = s.type_list()
            if shown != names:
                s.fail(f"{what} BONDTYPE: the type list shows {shown}, expected {names}")
            else:
                print(f"ok: {what} BONDTYPE: the type list shows the expected fifteen names")
            s.key("F9")
            if message:
                text = message.format(bondtype)
                if s.wait_for(s.shows(text), f"{text!r}"):
                    print(f"ok: {what} BONDTYPE: F9 says {text!r}")
                s.key("Enter")
                s.wait_for(lambda: "F9 Conv" in s.row(24), "the main screen after the message")
            else:
                s.wait_for(s.shows("Security Types and Calculation Conventions"), "the types screen")
                s.expect(6, 1, names[0], "the file's first row on the types screen")
                s.key("Escape")
                s.wait_for(lambda: "F9 Conv" in s.row(24), "the main screen after the types screen")
            s.leave()
            s.expect_restored()
            after = open(bondtype, "rb").read() if content is not None else None
            if after != content:
                s.fail(f"{what} BONDTYPE was changed: {len(after or b'')} bytes now")
            print(f"{what} BONDTYPE: {'FAILED' if s.failures else 'passed'}")
        finally:
            s.close()
    return sessions


# --- 2. TARVELIN.HLP --------------------------------------------------------------------------
def table_offsets(help_bytes):
    return [int.from_bytes(help_bytes[34 + 4 * i:38 + 4 * i], "little") for i in range(9)]


def help_journeys(program):
    with open(os.path.join(os.path.dirname(program), "TARVELIN.HLP"), "rb") as f:
        installed = f.read()
    tables = table_offsets(installed)
    topic_index, context_strings, context_map = tables[0], tables[1], tables[2]
    huffman, end = tables[4], tables[8]
    rng = random.Random(1992)

    def scribbled(start, stop):
        out = bytearray(installed)
        out[start:stop] = bytes(rng.randrange(256) for _ in range(stop - start))
        return bytes(out)

    open_failed = "Can't open help file.\nMake sure this file exists:\n   {}"
    no_topic = "Can't find help topic.\nPlease contact Kestovar."
    bad_context = "Bad context number.\nPlease contact Kestovar."
    decompress = "Text decompression error.\nPlease contact Kestovar."
    cases = [
        ("missing", None, open_failed),
        ("cut inside its header", installed[:40], open_failed),
        ("cut inside its context tables", installed[:context_strings + 10], no_topic),
        ("random bytes over its context strings", scribbled(context_strings, context_map), no_topic),
        ("random bytes over its topic index", scribbled(topic_index, context_strings), bad_context),
        ("random bytes over its decoding tree", scribbled(huffman, end), decompress),
    ]
    sessions = []
    for what, content, reason in cases:
        s = EnvironmentSession(program)
        sessions.append(s)
        try:
            help_file = s.path("TARVELIN.HLP")
            if content is None:
                os.remove(help_file)
            else:
                with open(help_file, "wb") as f:
                    f.write(content)
            reason_lines = reason.format(help_file).split("\n")
            if not s.start():
                continue
            s.key("0", literal=True)
            s.expect(3, 4, "0 US Treasury Bill", "security type")
            s.wait_for(lambda: s.cursor()[0] == 4, "the cursor on the Settlement Date field")
            before = s.cursor()
            for attempt in range(2):  # the reason holds for every request, not only the first
                s.key("F1")
                if s.wait_for(s.shows(HELP_FAILED), f"help with {what}: the failure message"):
                    screen = s.text()
                    missing = [line for line in ["Reason: " + reason_lines[0]] + reason_lines[1:]
                               if line not in screen]
                    if missing:
                        s.fail(f"help with {what}: the reason lacks {missing}:\n{screen}")
                    elif attempt == 0:
                        print(f"ok: help with {what}: {reason_lines[0]!r}")
                s.key("Escape")
                s.wait_for(lambda: HELP_FAILED not in s.text(), "the message box to close")
                if s.cursor() != before:
                    s.fail(f"help with {what}: cursor at {s.cursor()} after the message, was {before}")
            # The program goes on: the field still takes its date.
            s.type_text("010292")
            s.key("Enter")
            s.expect_in_row(4, "Settlement Date:       01-02-92", "the date typed after the message")
            s.leave()
            s.expect_restored()
            print(f"help with {what}: {'FAILED' if s.failures else 'passed'}")
        finally:
            s.close()
    return sessions


# --- 3. FIFOs and codes out of range in the companion files ------------------------------------
def fifo_journeys(program):
    """BONDTYPE or TARVELIN.HLP as a FIFO: start-up goes on at once, with the built-in types and
    without a help file, and F9 or F1 says so as for a file that cannot be read or opened."""
    with open(os.path.join(os.path.dirname(program), "BONDTYPE"), "rb") as f:
        defaults = names_of(f.read())
    cases = [
        # the companion made a FIFO, the key that reads it, what the program says then
        ("BONDTYPE", "F9", "Can't read file {}."),
        ("TARVELIN.HLP", "F1", "Can't open help file."),
    ]
    sessions = []
    for name, key, message in cases:
        s = EnvironmentSession(program)
        sessions.append(s)
        try:
            fifo = s.path(name)
            os.remove(fifo)
            os.mkfifo(fifo)
            if not s.start():  # a start-up that waits on the FIFO never shows the main screen
                continue
            print(f"ok: {name} as a FIFO: the main screen came up")
            if name == "BONDTYPE":
                shown = s.type_list()
                if shown != defaults:
                    s.fail(f"{name} as a FIFO: the type list shows {shown}, expected the defaults")
            else:
                s.key("0", literal=True)
                s.wait_for(lambda: s.cursor()[0] == 4, "the cursor on the Settlement Date field")
            s.key(key)
            text = message.format(fifo)
            if s.wait_for(s.shows(text), f"{text!r} after {key}"):
                print(f"ok: {name} as a FIFO: {key} says {text!r}")
            s.key("Escape")
            s.wait_for(lambda: text not in s.text() and "F9 Conv" in s.row(24), "the main screen again")
            s.leave()
            s.expect_restored()
            if not stat.S_ISFIFO(os.stat(fifo).st_mode):
                s.fail(f"{name}: the FIFO was replaced")
        finally:
            s.close()
    return sessions


def codes_out_of_range(program):
    """BONDTYPE rows with a coupon type and price digits out of range: start-up names those types
    in one message and the built-in conventions price them."""
    s = EnvironmentSession(program)
    try:
        bondtype = s.path("BONDTYPE")
        with open(bondtype, "rb") as f:
            table = bytearray(f.read())
        table[0 * ROW_BYTES + 42:0 * ROW_BYTES + 44] = (0).to_bytes(2, "little", signed=True)   # coupon type 0
        table[10 * ROW_BYTES + 50:10 * ROW_BYTES + 52] = (-5).to_bytes(2, "little", signed=True)  # price digits -5
        with open(bondtype, "wb") as f:
            f.write(table)
        message = "holds codes out of range for security types 0 and A:"
        if not s.start(ready=message):
            return [s]
        screen = s.text()
        for text in (bondtype, "their built-in conventions are used instead."):
            if text not in screen:
                s.fail(f"the start-up message lacks {text!r}:\n{screen}")
        print(f"ok: start-up says {message!r}")
        s.key("Enter")
        s.wait_for(lambda: message not in s.text(), "the message to close")
        # Type 0 now follows its built-in row: a discount bill with seven price digits.
        s.key("0", literal=True)
        s.expect(3, 4, "0 US Treasury Bill", "security type")
        s.price_bill("4")
        s.expect(16, 17, "  98.9888889", "the bill priced by its built-in conventions")
        s.leave()
        s.expect_restored()
        with open(bondtype, "rb") as f:
            if f.read() != bytes(table):
                s.fail("BONDTYPE was changed")
    finally:
        s.close()
    return [s]


# --- 4. The terminal --------------------------------------------------------------------------
TOO_SMALL = "TARVELIN needs a terminal of 80 x 24"


def small_at_start(program):
    s = EnvironmentSession(program)
    try:
        # Where the whole notice fits it stands on one line, else on two, each whole.
        for (columns, rows), expected in (((70, 20), [TOO_SMALL + ": enlarge it or press Esc"]),
                                          ((40, 12), [TOO_SMALL + ":", "enlarge it or press Esc"])):
            if s.has_session():
                s.resize(columns, rows)
            elif not s.start(columns, rows, ready=TOO_SMALL):
                break
            s.wait_for(lambda: len([line for line in s.screen() if line.strip()]) == len(expected),
                       f"the notice on {len(expected)} line(s)")
            lines = [line.rstrip() for line in s.screen() if line.strip()]
            if lines != expected:
                s.fail(f"a {columns} x {rows} terminal shows {lines}, expected {expected}")
            else:
                print(f"ok: a {columns} x {rows} terminal shows {lines}")
        s.resize(80, 24)
        s.expect(1, 10, "TARVELIN  Fixed Income Securities Calculator", "the main screen after the resize")
        s.expect_in_row(24, "F9 Conv", "the key bar after the resize")
        s.leave()
        s.expect_restored()
    finally:
        s.close()

    # Esc at the one line leaves the program with status 1 and gives the terminal back.
    t = EnvironmentSession(program)
    try:
        if t.start(60, 24, ready=TOO_SMALL):
            t.key("Escape")
            status = t.status()
            if status != "status=1":
                t.fail(f"Esc on a small terminal: exit status {status}, expected 1")
            t.expect_restored()
            if TOO_SMALL in t.text():
                t.fail("the too-small line stayed on the terminal after the program ended")
            print("ok: Esc on a small terminal ends the program with status 1")
    finally:
        t.close()
    return [s, t]


def resized_under_a_box(program):
    s = EnvironmentSession(program)
    try:
        if s.start():
            s.key("0", literal=True)
            s.expect(3, 4, "0 US Treasury Bill", "security type")
            s.key("F6")  # no dates: the box lists the missing fields
            s.wait_for(s.shows("You must enter values"), "the missing fields box")
            whole = s.screen()
            s.resize(60, 18)
            s.wait_for(s.shows(TOO_SMALL), "the too-small line while the box is open")
            s.resize(80, 24)
            if s.wait_for(lambda: s.screen() == whole, "the box and the screen whole again"):
                print("ok: the box and the main screen come back whole after a resize")
            s.key("Enter")
            s.wait_for(lambda: "You must enter values" not in s.text(), "the box to close")
            s.expect_in_row(24, "F9 Conv", "the main screen's key bar")
            s.leave()
            s.expect_restored()
    finally:
        s.close()
    return [s]


def no_colours(program):
    s = EnvironmentSession(program, term="vt100", locale="C")
    try:
        if s.start():
            s.expect(1, 10, "TARVELIN  Fixed Income Securities Calculator", "the title without colours")
            # The type list in ASCII borders; Enter takes the first type, a Treasury bill.
            s.key("Space")
            if s.wait_for(s.shows("-Security Type-"), "the type list's ASCII border"):
                top = s.cells(4, 3, 42)
                if not re.fullmatch(r"\+-+Security Type-+\+", top):
                    s.fail(f"the type list's top border: {top!r}")
                s.expect(5, 3, "|0 US Treasury Bill", "the first type between ASCII borders")
            s.key("Enter")
            s.expect(3, 4, "0 US Treasury Bill", "security type")
            s.price_bill("4")
            s.expect(16, 17, "  98.9888889", "the dollar price without colours")
            s.expect(19, 19, "    4.108%", "the bond equivalent yield without colours")
            odd = sorted({ch for ch in s.text() if ord(ch) > 126})
            if odd:
                s.fail(f"characters beyond ASCII on a C-locale terminal: {odd}")
            s.leave()
            s.expect_restored()
    finally:
        s.close()
    return [s]


def no_cursor_addressing(program):
    """A terminal that cannot place its cursor is refused at start with one line and status 1,
    as a missing terminal type is."""
    sessions = []
    for term, line in (("dumb", 'tarvelin: TARVELIN needs a full-screen terminal; "dumb" cannot place the cursor.'),
                       ("", 'tarvelin: Unknown terminal type "".')):
        s = EnvironmentSession(program, term=term)
        sessions.append(s)
        try:
            s.start(ready="tarvelin:")
            status = s.status()
            lines = [text.rstrip() for text in s.screen() if text.strip()]
            if status != "status=1" or lines != [line]:
                s.fail(f"TERM={term!r}: {status}, the terminal shows {lines}, expected status=1 and {line!r}")
            else:
                print(f"ok: TERM={term!r}: status 1 and {line!r}")
        finally:
            s.close()
    return sessions


# --- 5. A comma-decimal locale ----------------------------------------------------------------
COMMA_LOCALE = "de_DE.UTF-8"


def comma_decimal_locale(program):
    """The user's locale writes numbers with a decimal comma: a Treasury bill typed at 4.25 is
    shown and priced at 4.25, saved as 4.25, and loads as 4.25 under that locale and under C;
    the screen keeps its UTF-8 borders. The locale is generated into a folder of its own, or the
    journey is skipped with a message when that cannot be done."""
    folder = tempfile.mkdtemp(prefix="tv-locale-")
    sessions = []
    try:
        subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(folder, COMMA_LOCALE)],
                       capture_output=True)
        probe = subprocess.run(["locale", "decimal_point"], capture_output=True, text=True,
                               env=dict(os.environ, LOCPATH=folder, LC_ALL=COMMA_LOCALE))
        if probe.stdout.strip() != "," or probe.stderr.strip():
            print(f"SKIP: comma_decimal_locale: no {COMMA_LOCALE} locale could be made "
                  f"({probe.stderr.strip() or probe.stdout.strip()})")
            return sessions
        s = EnvironmentSession(program, locale=COMMA_LOCALE, env={"LOCPATH": folder})
        sessions.append(s)
        try:
            if not s.start():
                return sessions
            # The character type follows the user: the type list has its UTF-8 border (Enter
            # there keeps type 0, the Treasury bill).
            if s.type_list():
                print(f"ok: the type list has its UTF-8 border under {COMMA_LOCALE}")
            s.expect(3, 4, "0 US Treasury Bill", "security type")
            # The bill: 100 - 4.25 x 91 / 360 = 98.9256944, and .9256944 x 32 = 29.62 32nds.
            s.price_bill("4.25")
            s.expect(16, 17, "  98.9256944", "the dollar price")
            s.expect(16, 31, "(29.62 32nds)", "the price in 32nds")
            s.expect(17, 19, "    4.250%", "the discount rate")
            s.key("F2")
            s.wait_for(s.shows("Create it?"), "the question before a new database")
            s.key("y", literal=True)
            s.type_text("T1")
            s.key("Enter")
            s.type_text("Bill")
            s.key("Enter")
            s.wait_for(lambda: " Del" in s.row(24), "the Save")
            stored = subprocess.run(["sqlite3", os.path.join(s.work, "TARVELIN.DAT"),
                                     "SELECT tradevalue FROM bond WHERE id = 'T1'"],
                                    capture_output=True, text=True).stdout.strip()
            if stored != "4.25":
                s.fail(f"the Save stored the trade value {stored!r}, expected 4.25")
            else:
                print("ok: the Save stored the trade value 4.25")
            for locale in (COMMA_LOCALE, "C.UTF-8"):
                if locale != s.locale:
                    s.leave()
                    s.locale = locale
                    s.restart()
                else:
                    s.key("F10")
                    s.wait_for(lambda: " Del" not in s.row(24), "the cleared screen")
                s.key("F5")
                s.wait_for(s.shows("Key Selection"), "the key list")
                s.key("Enter")
                s.type_text("T1")
                s.key("Enter")
                # Edited (the cursor on it) or shown with the picture's decimals.
                if s.wait_for(lambda: re.fullmatch(r"4\.250* *", s.cells(7, 24, 10)),
                              f"the loaded trade value 4.25 under {locale}"):
                    print(f"ok: the loaded trade value under {locale}: {s.cells(7, 24, 10)!r}")
            s.leave()
            s.expect_restored()
        finally:
            s.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return sessions


def main():
    program = os.path.abspath(sys.argv[1])
    failed = False
    for journey in (bondtype_journeys, help_journeys, fifo_journeys, codes_out_of_range, small_at_start,
                    resized_under_a_box, no_colours, no_cursor_addressing, comma_decimal_locale):
        sessions = journey(program)
        broken = any(s.failures for s in sessions)
        print(f"{journey.__name__}: {'FAILED' if broken else 'passed'}")
        failed = failed or broken
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
