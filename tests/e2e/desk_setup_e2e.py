#!/usr/bin/env python3
"""The README's lines that set up a desk's shared database, run against a server of the journey's
own (pg_server.py) instead of the system's: the desk's role with its password and its database;
the password in a password file that libpq reads, never in the connection string; the securities
of a folder copied into the server and back into an empty folder, a second copy into the full
database refused; and the batch program pricing the server's securities through
TARVELIN_DATABASE exactly as it prices the copy that came back. The security database of the
folder is the sample pair the store's tests keep (tests/store/data/made_before_split).

  desk_setup_e2e.py BATCH_PROGRAM
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pg_server import require_server  # noqa: E402
from tarvelin_session import check, finish  # noqa: E402

SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "store", "data", "made_before_split")
PASSWORD = "choose-one"


def run(command, env):
    return subprocess.run(command, capture_output=True, text=True, env=env)


def journey(batch, server, home):
    # The README's two lines, on the journey's server as its superuser rather than the system's.
    admin = ["-h", server.folder, "-U", "tarvelin"]
    subprocess.run(["psql", "-X", "-q", *admin, "-d", "postgres", "-c",
                    f"CREATE ROLE desk LOGIN PASSWORD '{PASSWORD}'"], check=True)
    subprocess.run(["createdb", *admin, "--owner", "desk", "desk_tarvelin"], check=True)
    passfile = os.path.join(home, ".pgpass")
    with open(passfile, "w") as f:
        f.write(f"*:*:desk_tarvelin:desk:{PASSWORD}\n")
    os.chmod(passfile, 0o600)
    database = f"host={server.folder} dbname=desk_tarvelin user=desk"
    env = {**os.environ, "HOME": home, "TARVELIN_DATABASE": database, "PGPASSFILE": passfile}

    securities = os.path.join(home, "securities")
    os.mkdir(securities)
    for name in ("TARVELIN.DAT", "TARVELIN.K01"):
        shutil.copy(os.path.join(SAMPLE, name), securities)
    up = run([batch, "--copy-database", securities, database], env)
    shown = f"desk_tarvelin on {server.folder}:5432"
    check(up.returncode == 0 and f"4 securities copied from {securities}/TARVELIN to {shown}" in up.stdout,
          f"the folder's securities copied into the server: {up.stdout.strip()} {up.stderr.strip()}")
    again = run([batch, "--copy-database", securities, database], env)
    check(again.returncode == 1 and "already holds securities" in again.stderr,
          f"a second copy into the full database refused: {again.stderr.strip()}")
    check(PASSWORD not in up.stdout + up.stderr + again.stderr, "the password is never shown")

    backup = os.path.join(home, "backup")
    os.makedirs(backup)
    down = run([batch, "--copy-database", database, backup], env)
    check(down.returncode == 0 and "4 securities copied" in down.stdout,
          f"the server's securities copied back into an empty folder: {down.stdout.strip()} {down.stderr.strip()}")

    on_server = run([batch, "--database", "--settle", "2008-01-01"], env)
    from_copy = run([batch, "--database", os.path.join(backup, "TARVELIN"), "--settle", "2008-01-01"], env)
    rows = on_server.stdout.splitlines()
    check(len(rows) == 5 and on_server.stdout == from_copy.stdout,
          f"TARVELIN_DATABASE prices the server's four securities as the copy back: {len(rows)} rows")


def main():
    home = tempfile.mkdtemp(prefix="tarvelin-desk-")
    try:
        with require_server() as server:
            journey(os.path.abspath(sys.argv[1]), server, home)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    finish("desk_setup_e2e")


if __name__ == "__main__":
    main()
