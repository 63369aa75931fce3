#!/usr/bin/env python3
"""The program's command line on a real terminal: a pseudo-terminal is its controlling terminal,
its standard input and its standard output, as when a user types the command. --help and -h
print the usage, --version the version and the window of two-digit years, each with status 0;
any other argument prints the usage to standard error with status 2. None of them may send the
terminal anything but that text: no escape sequence, no full-screen mode.

  command_line_e2e.py PROGRAM VERSION
"""
import datetime
import fcntl
import os
import select
import subprocess
import sys
import termios

PROGRAM, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what, file=sys.stderr)


def run_on_terminal(*args):
    """Runs the program on a fresh pseudo-terminal; returns its status, what reached the terminal
    (with the terminal's CR LF read as LF) and its error output."""
    master, slave = os.openpty()
    try:
        p = subprocess.Popen([PROGRAM, *args], stdin=slave, stdout=slave, stderr=subprocess.PIPE,
                             start_new_session=True,
                             preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0),
                             env={**os.environ, "TERM": "xterm-256color", "ASAN_OPTIONS": "detect_leaks=0"})
        _, err = p.communicate(timeout=20)
        shown = b""
        while select.select([master], [], [], 0.2)[0]:
            chunk = os.read(master, 4096)
            if not chunk:
                break
            shown += chunk
        return p.returncode, shown.decode().replace("\r\n", "\n"), err.decode()
    finally:
        os.close(slave)
        os.close(master)


def expect(args, status, shown, error, what):
    got = run_on_terminal(*args)
    if got != (status, shown, error):
        fail(f"{what}: {args} gave status {got[0]}, on the terminal {got[1]!r}, "
             f"on the error output {got[2]!r}; expected {status}, {shown!r}, {error!r}")
    else:
        print(f"ok: {what}")


def main():
    status, usage, error = run_on_terminal("--help")
    if status != 0 or error or not usage.startswith("Usage: tarvelin [--help | --version]\n"):
        fail(f"--help: status {status}, terminal {usage!r}, error output {error!r}")
        usage = "Usage: tarvelin [--help | --version]\n"
    if "\x1b" in usage:
        fail(f"--help sent the terminal an escape sequence: {usage!r}")
    expect(["-h"], 0, usage, "", "-h prints the same usage")

    start = datetime.date.today().year - 50
    version = (f"tarvelin {VERSION}\n"
               f"Two-digit years: 00 to 99 mean {start} to {start + 99} (from fifty years before this year).\n")
    expect(["--version"], 0, version, "", "--version prints the version and the two-digit year window")

    expect(["--verbose"], 2, "", 'tarvelin: unknown argument "--verbose"\n' + usage,
           "an unknown argument: the usage on the error output, status 2, nothing on the terminal")
    expect(["--version", "extra"], 2, "", 'tarvelin: unknown argument "extra"\n' + usage,
           "an argument after --version is refused alike")

    if failures:
        sys.exit(1)
    print("command_line_e2e: all checks passed")


main()
