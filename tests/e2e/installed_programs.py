"""Checks an installed TARVELIN (an install prefix, or the Debian package unpacked) shares between
the install and the package journeys: a man page as `man -l` shows it, and the batch program run
from an unrelated folder, its version and its worked examples.

  check_man_page(page, "tarvelin-batch - price a file", VERSION)
  check_batch_program(os.path.join(prefix, "bin", "tarvelin-batch"), elsewhere, VERSION)
"""
import os
import re
import subprocess

from tarvelin_session import check

# Each installed program's man page by the start of its NAME line.
MAN_PAGES = {"tarvelin": "tarvelin - full-screen terminal calculator",
             "tarvelin-batch": "tarvelin-batch - price a file of fixed-income securities"}
SELF_TEST_SUMMARY = re.compile(r"^(\d+) figures of \d+ examples: (\d+) agree, 0 differ$")


def check_man_page(page, name_line, version):
    """`man -l` formats the compressed page: its NAME line and the version in its footer."""
    shown = subprocess.run(["man", "-l", page], capture_output=True, text=True,
                           env={**os.environ, "MANWIDTH": "80", "LC_ALL": "C"})
    name = os.path.basename(page)
    said = shown.stderr.strip()
    check(shown.returncode == 0, f"man -l shows {name}" + (f": {said}" if said else ""))
    check(name_line in shown.stdout, f"{name} begins \"{name_line}\"")
    check(f"TARVELIN {version}" in shown.stdout, f"{name} names the version {version}")


def check_batch_program(program, elsewhere, version):
    """The batch program through its link, started in a folder that holds none of its files: its
    --version names the project's version, the calculator's too, and --self-test finds every
    worked example's figures and exits with 0."""
    calculator = os.path.join(os.path.dirname(program), "tarvelin")
    versions = [subprocess.run([p, "--version"], cwd=elsewhere, capture_output=True, text=True).stdout
                for p in (program, calculator)]
    check(versions[0] == f"tarvelin-batch {version}\n", f"tarvelin-batch --version: {versions[0]!r}")
    check(versions[1].startswith(f"tarvelin {version}\n"),
          f"tarvelin --version names the same version: {versions[1]!r}")
    done = subprocess.run([program, "--self-test"], cwd=elsewhere, capture_output=True, text=True)
    lines = done.stdout.strip().splitlines()
    summary = SELF_TEST_SUMMARY.match(lines[-1]) if lines else None
    check(done.returncode == 0 and summary is not None and summary.group(1) == summary.group(2)
          and int(summary.group(1)) > 0,
          f"tarvelin-batch --self-test from {elsewhere}: status {done.returncode}, "
          f"{lines[-1] if lines else done.stderr.strip()!r}")
    check(os.listdir(elsewhere) == [], "the worked examples write nothing into the folder")
