#!/usr/bin/env python3
"""End-to-end journey of the security database on a real terminal.

Runs the built program in a real terminal with a fresh temporary folder as its current folder:
saves two securities (the first Save agreeing to create the database), leaves, starts again in
the same folder, loads one by its description, browses to the other and deletes it (the first
answer to the question, Enter, keeps it; Yes deletes it and the program says which), leaves
again; then checks the exit statuses and that the database files are there and readable by
sqlite3.

  records_e2e.py PROGRAM
"""
import os
import subprocess
import sys

from tarvelin_session import TarvelinSession


def key_bar_has_del(s):
    return " Del" in s.row(24)


def start_save(s):
    s.key("3", literal=True)  # a semi-annual coupon type, chosen without the list
    s.wait_for(s.shows("3 Agency"), "the security type")
    s.key("F2")


def save_two(s):
    start_save(s)
    if s.wait_for(s.shows("does not exist.  Create it?"), "the question before a new database"):
        s.key("y", literal=True)
    s.type_text("T1")
    s.key("Enter")
    s.type_text("Alpha")
    s.key("Enter")
    s.wait_for(lambda: key_bar_has_del(s), "the key bar of a stored security")
    s.key("F10")
    s.wait_for(lambda: not key_bar_has_del(s), "the cleared screen")
    start_save(s)
    s.type_text("T2")
    s.key("Enter")
    s.type_text("Bravo")
    s.key("Enter")
    s.wait_for(lambda: key_bar_has_del(s), "the second Save")
    s.leave()
    for name in ("TARVELIN.DAT", "TARVELIN.K01"):
        if not os.path.exists(os.path.join(s.work, name)):
            s.fail(f"{name} was not created in the current folder")


def load_browse_delete(s):
    s.key("3", literal=True)
    s.wait_for(s.shows("3 Agency"), "the security type")
    s.key("F5")
    if s.wait_for(s.shows("Key Selection"), "the key selection list"):
        s.key("Down")
        s.key("Enter")
        s.type_text("A")  # by description: the first from "A"
        s.key("Enter")
    if s.wait_for(lambda: "T1" in s.row(11) and "Alpha" in s.row(11), "the security loaded by its description"):
        s.key("PageDown")
        if s.wait_for(lambda: "T2" in s.row(11) and "Bravo" in s.row(11), "the next security"):
            delete_current(s)
            s.wait_for(lambda: "T1" in s.row(11) and "Alpha" in s.row(11), "the remaining security after Delete")
    s.leave()


def delete_current(s):
    """F4 asks first and Enter answers No; Yes deletes and the program says what went."""
    s.key("F4")
    if s.wait_for(s.shows("Delete this security?"), "the question before Delete"):
        s.key("Enter")
        s.wait_for(lambda: "Delete this security?" not in s.text(), "the question to close")
        if "T2" not in s.row(11):
            s.fail("Enter on the Delete question did not keep the security:\n" + s.text())
    s.key("F4")
    if s.wait_for(s.shows("Delete this security?"), "the question before Delete, again"):
        s.key("y", literal=True)
    if s.wait_for(lambda: "Security deleted:" in s.text() and "T2  Bravo" in s.text(), "what was deleted"):
        print("ok: the message says what was deleted")
        s.key("Enter")


def check_files(s):
    data = os.path.join(s.work, "TARVELIN.DAT")
    key = os.path.join(s.work, "TARVELIN.K01")
    ids = subprocess.run(["sqlite3", data, "SELECT id FROM bond ORDER BY id"], capture_output=True, text=True)
    if ids.returncode != 0 or ids.stdout.split() != ["T1"]:
        s.fail(f"sqlite3 reads the stored Security IDs {ids.stdout.split()} ({ids.stderr.strip()}), expected T1")
    tables = subprocess.run(["sqlite3", key, ".tables"], capture_output=True, text=True)
    if tables.returncode != 0 or not tables.stdout.split():
        s.fail(f"sqlite3 cannot read the key file: {tables.stderr.strip()}")


with TarvelinSession(sys.argv[1]) as s:
    save_two(s)
    s.restart()
    load_browse_delete(s)
    check_files(s)
s.finish("records_e2e")
