#!/usr/bin/env python3
"""A desk's security database on a PostgreSQL server, with two programs in two real terminals.

Both programs run with TARVELIN_DATABASE naming a server of the journey's own (pg_server.py).
The first Save asks to create the database, naming the server, never its connection string; each
program saves a security; each browses to the other's; the second replaces the first program's
security (Yes to "Replace existing record?"); the first then saves its own change over it and is
refused with "Found Different Record for Update", and the second program's change stands. Then
the server stops: a browse step and a Save are told that there is no connection, naming the
server, and the security stays on the screen; once the server is back, the next command works.
Both programs leave normally (status 0, terminal cleared).

  desk_database_e2e.py PROGRAM
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from faults_e2e import FaultSession  # noqa: E402  (found through the path above)
from pg_server import require_server  # noqa: E402
from two_copies_e2e import main_screen, refused, start_save  # noqa: E402

NO_CONNECTION = "No connection to the database"


def stored(server):
    """Each stored security's description, by Security ID."""
    rows = server.query("SELECT convert_from(id, 'UTF8') || '|' || convert_from(descript, 'UTF8') "
                        "FROM tarvelin.bond")
    return dict(row.split("|", 1) for row in rows)


def save_new(s, security_id, shown, first=False):
    """Types a security of type 3 and saves it under its ID; it stays on the screen."""
    s.key("3", literal=True)
    s.wait_for(lambda: "3 Agency" in s.text(), "the security type")
    s.key("F2")
    if first and s.wait_for(lambda: "Create it?" in s.text(), "the question before a new database"):
        if shown not in s.text():
            s.fail(f"the question does not name the server {shown!r}:\n" + s.text())
        if "host=" in s.text():
            s.fail("the question shows the connection string:\n" + s.text())
        s.key("y", literal=True)
    if s.wait_for(lambda: "Tab Back" in s.row(24), "the Save form"):
        s.expect_in_row(9, shown[:36], "the File field naming the server")
    s.type_text(security_id)
    s.key("Enter")
    s.type_text("Desk " + security_id)
    s.key("Enter")
    s.wait_for(lambda: security_id in s.row(11) and " Del" in s.row(24), f"{security_id} saved")


def browse(s, key, security_id, what):
    s.key(key)
    s.expect_in_row(11, security_id, what)


def told_no_connection(s, shown, what):
    """The message that there is no connection names the server; Enter on it and on the layer's
    message after it, until the main screen waits again."""
    if s.wait_for(s.shows(NO_CONNECTION), f"the message that {what} has no connection"):
        if shown in s.text() and "host=" not in s.text():
            print(f"ok: {what} is told there is no connection to {shown}")
        else:
            s.fail(f"the message does not name the server {shown!r} alone:\n" + s.text())
    boxes = 0
    while "F2 Sav" not in s.row(24) and boxes < 8:
        s.key("Enter")
        boxes += 1
        time.sleep(0.2)
    main_screen(s)
    # The message naming the server, then the layer's own message of the operation; nothing more.
    if boxes > 2:
        s.fail(f"{what}: {boxes} messages to dismiss")


def two_programs(server, first, second, shown):
    first.start()
    save_new(first, "A1", shown, first=True)
    second.start()
    save_new(second, "B1", shown)
    browse(first, "PgDn", "B1", "the first program on the second's security")
    browse(second, "PgUp", "A1", "the second program on the first's security")
    browse(first, "PgUp", "A1", "the first program back on its own security")

    start_save(second, " B")
    if second.wait_for(second.shows("Replace existing record?"), "the second program's Replace question"):
        second.key("y", literal=True)
    main_screen(second)
    if stored(server).get("A1") != "Desk A1 B":
        second.fail(f"the second program's Replace is not stored: {stored(server)}")
    else:
        print("ok: the second program replaced the first program's security")

    start_save(first, " A")
    refused(first, "the first program's Save over the second program's change")
    if stored(server).get("A1") != "Desk A1 B":
        first.fail(f"the second program's change was lost: {stored(server)}")
    else:
        print("ok: the second program's change stands")


def lost_server(server, s, shown):
    server.halt()
    s.key("PgDn")
    told_no_connection(s, shown, "a browse step")
    s.expect_in_row(11, "A1", "the security still on the screen")
    s.key("F2")
    told_no_connection(s, shown, "a Save")
    s.expect_in_row(11, "A1", "the security still on the screen after the Save")
    server.resume()
    time.sleep(1.5)  # the user reads the messages before the next command
    browse(s, "PgDn", "B1", "a browse step once the server is back")


def main():
    with require_server() as server:
        shown = f"tarvelin on {server.folder}:5432"
        env = {"TARVELIN_DATABASE": server.conninfo}
        first = FaultSession(sys.argv[1], env=env)
        second = FaultSession(sys.argv[1], env=env)
        try:
            two_programs(server, first, second, shown)
            lost_server(server, first, shown)
            first.leave()
            second.leave()
        finally:
            for s in (first, second):
                s.stop()
                s.remove_work()
        first.failures += second.failures
        first.finish("desk_database_e2e")


if __name__ == "__main__":
    main()
