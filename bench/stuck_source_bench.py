#!/usr/bin/env python3
"""cwdrill on practice files that never end or never come: prints how long
Ctrl-C, SIGTERM and SIGHUP take to end the run, and the CPU share the run
uses meanwhile. The sources: a FIFO nobody writes, /dev/zero (endless bytes
the alphabet skips), and for comparison MORSE.TXT.

    bench/stuck_source_bench.py BUILD_DIR [--seconds=2] [--repeat=5]
"""

import argparse
import os
import signal
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

import ptyharness  # noqa: E402
from process_cpu import cpu_seconds  # noqa: E402



def one_run(cwdrill, source, way, seconds):
    run = ptyharness.PtyProgram([cwdrill, "--sound=none", "--key-line=none"])
    try:
        run.wait_for("Type any key to continue")
        run.type(" ")
        run.wait_for("Your response:")
        run.type(source + "\r")
        run.wait_for("(y or n)")
        run.type("n\r")
        run.wait_for("words per minute")
        run.type("20\r")
        run.wait_for("wpm:", 5)
        cpu_before, wall_before = cpu_seconds(run.process.pid), time.monotonic()
        run.pump(seconds)
        share = (cpu_seconds(run.process.pid) - cpu_before) / (time.monotonic() - wall_before)
        asked = time.monotonic()
        if way == "Ctrl-C":
            run.key("ctrl_c")
        else:
            run.signal(getattr(signal, way))
        while run.process.poll() is None:
            if time.monotonic() - asked > 10:
                return share, None
            time.sleep(0.001)
        return share, time.monotonic() - asked
    finally:
        run.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=2.0)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    cwdrill = os.path.join(args.build, "cwdrill", "cwdrill")
    folder = tempfile.mkdtemp(prefix="stuck_bench.")
    fifo = os.path.join(folder, "never.fifo")
    os.mkfifo(fifo)
    sources = [("FIFO", fifo), ("/dev/zero", "/dev/zero"),
               ("MORSE.TXT", os.path.join(HERE, "..", "MORSE.TXT"))]
    print("%-10s %-8s %12s %12s %10s" % ("source", "way out", "median ms", "worst ms", "CPU %"))
    for name, path in sources:
        for way in ("Ctrl-C", "SIGTERM", "SIGHUP"):
            ends, shares = [], []
            for _ in range(args.repeat):
                share, took = one_run(cwdrill, path, way, args.seconds)
                shares.append(share)
                ends.append(float("inf") if took is None else took * 1000)
            print("%-10s %-8s %12.1f %12.1f %10.1f" % (
                name, way, statistics.median(ends), max(ends), 100 * statistics.median(shares)))
    os.unlink(fifo)
    os.rmdir(folder)


if __name__ == "__main__":
    main()
