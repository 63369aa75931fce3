#!/usr/bin/env python3
"""Measures the running calculator on a pseudo-terminal of 80 x 24 (TERM=xterm-256color):

- the time from starting the program to its first complete paint (the key bar's last item),
- the bytes written to the terminal for one digit typed into a numeric field (the trade value),
- the bytes written for a Calculate (F6) of a coupon bond,
- the peak resident memory of the process (VmHWM) before it leaves.

Prints the figures; it never fails on a slow machine.  measure_terminal.py PROGRAM
"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

PROGRAM = os.path.abspath(sys.argv[1])


def read_for(fd, seconds):
    data = b""
    end = time.time() + seconds
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], max(0.0, end - time.time()))
        if r:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            data += chunk
    return data


def read_until(fd, marker, timeout=10.0):
    data = b""
    end = time.time() + timeout
    while marker not in data and time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            data += os.read(fd, 65536)
    return data


def send(fd, keys, settle=0.3):
    os.write(fd, keys)
    return len(read_for(fd, settle))


def peak_memory_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def main():
    started = time.time()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(os.path.dirname(PROGRAM))
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        os.execv(PROGRAM, [PROGRAM])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    first = read_until(fd, b"Exit")
    first_paint_ms = (time.time() - started) * 1000
    read_for(fd, 0.3)
    # A coupon bond: type 1 (semi-annual, Act/Act), settled 1 Jan 2008, maturing 1 Jan 2016,
    # an 8% coupon, at a yield of 9.
    send(fd, b"1")
    send(fd, b"010108\r")
    send(fd, b"010116\r")
    send(fd, b"8\r")
    digit_bytes = send(fd, b"9")
    send(fd, b"\r")
    send(fd, b"\r")  # the basis list opens on Yield below 25: Enter takes it
    calc_bytes = send(fd, b"\x1b[17~", 0.6)  # F6
    memory_kb = peak_memory_kb(pid)
    os.write(fd, b"\x1b")
    read_for(fd, 0.3)
    os.write(fd, b"y")
    read_for(fd, 0.5)
    _, status = os.waitpid(pid, 0)
    print(f"start to first paint (program on a pseudo-terminal): {first_paint_ms:.1f} ms, "
          f"{len(first)} bytes")
    print(f"one digit typed into a numeric field: {digit_bytes} bytes")
    print(f"Calculate (F6) of a coupon bond: {calc_bytes} bytes")
    print(f"peak resident memory: {memory_kb / 1024:.2f} MB")
    print(f"exit status: {os.waitstatus_to_exitcode(status)}")


main()
