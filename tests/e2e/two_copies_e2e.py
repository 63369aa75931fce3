#!/usr/bin/env python3
"""Two copies of the program on one security database, in two real terminals.

Both copies run in the same fresh folder. The first saves a security; both load it. The first
changes its description and saves, answering Yes to "Replace existing record?". The second then
changes it too and saves: its Save is refused with "Found Different Record for Update" (no
Replace question), and the first copy's change stays stored. The first copy then deletes the
security; the second's next Save is refused again and does not make it anew. Both copies leave
normally (status 0, terminal cleared).

  two_copies_e2e.py PROGRAM
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from faults_e2e import FaultSession  # noqa: E402  (found through the path above)

REFUSED = "Found Different Record for Update"


def stored_descriptions(work):
    result = subprocess.run(["sqlite3", "-separator", "|", os.path.join(work, "TARVELIN.DAT"),
                             "SELECT id, descript FROM bond"], capture_output=True, text=True)
    return dict(line.split("|", 1) for line in result.stdout.splitlines() if "|" in line)


def main_screen(s):
    return s.wait_for(lambda: "F2 Sav" in s.row(24), "the main screen's key bar")


def load(s):
    s.key("F10")
    main_screen(s)
    s.key("F5")
    if s.wait_for(s.shows("Key Selection"), "the key selection list"):
        s.key("Enter")
        s.type_text("T1")
        s.key("Enter")
    return s.wait_for(lambda: "T1" in s.row(11) and " Del" in s.row(24), "T1 loaded")


def start_save(s, addition):
    """Saves the security on the screen with the addition put at the end of its description."""
    s.key("F2")
    s.wait_for(lambda: "Tab Back" in s.row(24), "the Save form")
    s.key("Enter")
    s.key("End")
    s.type_text(addition)
    s.key("Enter")


def refused(s, what):
    """The Save is refused with the layer's words and no Replace question; Enter, then Esc leaves
    the Save form shown again."""
    if s.wait_for(s.shows(REFUSED), f"the refusal of {what}"):
        print(f"ok: {what} is refused")
        if "Replace existing record?" in s.text():
            s.fail(f"{what}: the Replace question was asked")
        s.key("Enter")
        s.wait_for(lambda: REFUSED not in s.text(), "the message to close")
        s.wait_for(lambda: "Tab Back" in s.row(24), "the Save form again")
        s.key("Escape")
        main_screen(s)


def journey(first, second):
    first.start()
    first.save("T1", first=True)
    second.start()
    load(second)
    load(first)

    start_save(first, " A")
    if first.wait_for(first.shows("Replace existing record?"), "the first copy's Replace question"):
        first.key("y", literal=True)
    first.wait_for(lambda: "F2 Sav" in first.row(24), "the first copy's Save to end")
    if stored_descriptions(first.work).get("T1") != "Fault T1 A":
        first.fail(f"the first copy's Save is not stored: {stored_descriptions(first.work)}")

    start_save(second, " B")
    refused(second, "the second copy's Save over the first copy's change")
    stored = stored_descriptions(first.work)
    if stored.get("T1") != "Fault T1 A":
        first.fail(f"the first copy's change was lost: {stored}")
    else:
        print("ok: the first copy's change stands")
    second.expect_in_row(11, "Fault T1", "the second copy's security still on its screen")

    first.key("F4")
    if first.wait_for(first.shows("Delete this security?"), "the Delete question"):
        first.key("y", literal=True)
    if first.wait_for(first.shows("Security deleted:"), "the message of the Delete"):
        first.key("Enter")
    start_save(second, "")
    refused(second, "the second copy's Save over the first copy's delete")
    if "T1" in stored_descriptions(first.work):
        first.fail("the deleted security was made again")
    else:
        print("ok: the deleted security stays deleted")
    first.leave()
    second.leave()


if __name__ == "__main__":
    work = tempfile.mkdtemp(prefix="tarvelin-copies-")
    a = FaultSession(sys.argv[1], work=work)
    b = FaultSession(sys.argv[1], work=work)
    b.status_file = os.path.join(work, "status-second")
    try:
        journey(a, b)
    finally:
        a.stop()
        b.stop()
        shutil.rmtree(work, ignore_errors=True)
    a.failures += b.failures
    a.finish("two_copies_e2e")
