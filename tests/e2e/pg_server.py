"""A PostgreSQL server of the journey's own, through tests/support/pg_server.sh: listening only on
a Unix socket in a temporary folder, stopped and removed when the `with` block ends, and by the
script's watchdog should the journey be killed. Where no server can be started, a journey fails
with the reason in continuous integration (TARVELIN_CI=1) and is skipped with the reason
elsewhere: `require` exits with SKIPPED (77), which the journey's ctest entry counts as a skip.

  with require_server() as server:
      server.conninfo              # host=... port=5432 user=tarvelin dbname=tarvelin
      server.query("SELECT ...")   # the first column of every row, through psql
      server.halt(); server.resume()
"""
import os
import subprocess
import sys

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "pg_server.sh")
SKIPPED = 77


class PgServer:
    def __init__(self):
        started = subprocess.run([SCRIPT, "start", str(os.getpid())], capture_output=True, text=True)
        lines = started.stdout.splitlines()
        self.reason = (started.stderr + started.stdout).strip()
        self.folder = lines[-2] if started.returncode == 0 and len(lines) >= 2 else None
        self.conninfo = lines[-1] if self.folder else None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.folder:
            subprocess.run([SCRIPT, "stop", self.folder], capture_output=True)
        return False

    def halt(self):
        subprocess.run([SCRIPT, "halt", self.folder], check=True, capture_output=True)

    def resume(self):
        subprocess.run([SCRIPT, "resume", self.folder], check=True, capture_output=True)

    def query(self, sql):
        result = subprocess.run(["psql", "-X", "-A", "-t", "-d", self.conninfo, "-c", sql],
                                capture_output=True, text=True)
        return result.stdout.splitlines()


def require_server():
    """A started server, or the end of the journey: a failure in CI, a skip elsewhere."""
    server = PgServer()
    if server.folder:
        return server
    print(f"no PostgreSQL server for the journey: {server.reason}", file=sys.stderr)
    sys.exit(1 if os.environ.get("TARVELIN_CI") == "1" else SKIPPED)
