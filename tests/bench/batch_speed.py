#!/usr/bin/env python3
"""Speed and size of tarvelin-batch: coupon bonds at a price, with tax rates and a reinvestment
rate, so that every row of the periodic layout (layout 3) is computed; CSV in and CSV out. Prints, for each row count, the wall time with all cores and with one core (the program
pinned to one CPU and run with --jobs 1), each the best of three runs, rows a second, the speed-up,
and the peak resident memory. Last, as the machine's own bound on the speed-up, it runs one copy of
the one-core run on every CPU at once and prints how many times the rows of one copy they price in
the same time: the speed-up no number of threads can pass on this machine, whatever the program
does. It is a benchmark, not a test: it prints figures and fails only when the program does.

    tests/bench/batch_speed.py BUILD_FOLDER [ROWS ...]     (default rows: 10000 100000 1000000)

Build the program with -DCMAKE_BUILD_TYPE=Release first. The input and output files are made in a
temporary folder (on /dev/shm when there is one) and removed at the end.
"""
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HEADER = "security_id,security_type,settlement,maturity,coupon,trade_basis,trade_value,tax_coupon,tax_gain,reinvestment\n"


def write_rows(path, count):
    """Writes count varied coupon bonds: Act/Act and 30/360 types, 1 to 30 years, prices 80 to 120."""
    rng = random.Random(20260101)
    with open(path, "w") as out:
        out.write(HEADER)
        for i in range(count):
            sectype = "1" if i % 2 else "3"
            years = rng.randint(1, 30)
            month = rng.randint(1, 12)
            coupon = rng.choice(["4.25", "5", "5.875", "6.5", "7.125", "8"])
            price = "%.4f" % rng.uniform(80, 120)
            out.write("B%d,%s,2008-03-17,%d-%02d-15,%s,Price-deci,%s,30,15,4.5\n"
                      % (i, sectype, 2008 + years, month, coupon, price))


def run(program, arguments, source, target, pin_one_cpu):
    """Runs the program once; returns (wall seconds, peak resident memory in MB, exit status)."""
    command = [program] + arguments + ["-o", target, source]
    if pin_one_cpu:
        command = ["taskset", "-c", str(sorted(os.sched_getaffinity(0))[0])] + command
    start = time.perf_counter()
    child = subprocess.Popen(command, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    return wall, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)


def copies_at_once(program, source, folder):
    """Runs one copy of the one-core run on each CPU at once; the wall time until all are done, or
    None when one fails."""
    start = time.perf_counter()
    children = [subprocess.Popen(["taskset", "-c", str(cpu), program, "--jobs", "1", "-o",
                                  os.path.join(folder, "copy%d.csv" % cpu), source], stderr=subprocess.DEVNULL)
                for cpu in sorted(os.sched_getaffinity(0))]
    statuses = [child.wait() for child in children]
    wall = time.perf_counter() - start
    return wall if all(status == 0 for status in statuses) else None


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    program = os.path.join(sys.argv[1], "bin", "tarvelin-batch")
    counts = [int(n) for n in sys.argv[2:]] or [10000, 100000, 1000000]
    cores = len(os.sched_getaffinity(0))
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    folder = tempfile.mkdtemp(prefix="tarvelin-batch-bench-", dir=base)
    try:
        print("tarvelin-batch on %d cores: coupon bonds at a price, every result of layout 3, CSV in and out"
              % cores)
        print("%10s %10s %12s %10s %12s %9s %12s %12s" % ("rows", "all cores", "rows/s", "one core", "rows/s",
                                                            "speed-up", "RSS all MB", "RSS one MB"))
        for count in counts:
            source = os.path.join(folder, "in.csv")
            target = os.path.join(folder, "out.csv")
            write_rows(source, count)
            all_wall, all_rss, all_status = min(run(program, ["--jobs", str(cores)], source, target, False)
                                                for _ in range(3))
            one_wall, one_rss, one_status = min(run(program, ["--jobs", "1"], source, target, True)
                                                for _ in range(3))
            if all_status != 0 or one_status != 0:
                print("tarvelin-batch failed: exit %d / %d" % (all_status, one_status))
                return 1
            print("%10d %9.3fs %12.0f %9.3fs %12.0f %8.1fx %12.1f %12.1f"
                  % (count, all_wall, count / all_wall, one_wall, count / one_wall, one_wall / all_wall,
                     all_rss, one_rss))
            sys.stdout.flush()
        source = os.path.join(folder, "in.csv")
        write_rows(source, counts[0])
        one_wall = min(run(program, ["--jobs", "1"], source, os.path.join(folder, "one.csv"), True)[0]
                       for _ in range(3))
        all_wall = copies_at_once(program, source, folder)
        if all_wall is None:
            print("tarvelin-batch failed in the copies run")
            return 1
        print("%d copies of the one-core run of %d rows, one on each CPU: %.3fs against %.3fs for one copy,"
              " %.1fx the rows of one copy in the same time" % (cores, counts[0], all_wall, one_wall,
                                                                 cores * one_wall / all_wall))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
