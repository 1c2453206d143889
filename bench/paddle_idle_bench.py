#!/usr/bin/env python3
"""cwdrill's sending drill waiting for the student, its hand key a FIFO of
input event records with its writer open and silent: prints the CPU share
the program takes over the idle stretch (clock ticks of /proc/PID/stat, so
the figure is good to 1/CLK_TCK s over the stretch).

    bench/paddle_idle_bench.py BUILD_DIR [--seconds=20]
"""

import argparse
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

import ptyharness  # noqa: E402
from process_cpu import cpu_seconds  # noqa: E402



def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--seconds", type=float, default=20)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="paddle_idle.")
    try:
        fifo = os.path.join(folder, "paddle")
        os.mkfifo(fifo)
        run = ptyharness.PtyProgram([os.path.join(args.build_dir, "cwdrill", "cwdrill"), "--send",
                                     "--paddle=evdev:" + fifo, "--sound=none", "--key-line=none",
                                     "--groups=100"])
        writer = os.open(fifo, os.O_WRONLY)
        run.wait_for("Send: ")
        time.sleep(1)
        before, start = cpu_seconds(run.process.pid), time.monotonic()
        time.sleep(args.seconds)
        used, wall = cpu_seconds(run.process.pid) - before, time.monotonic() - start
        print("cwdrill --send waiting on a FIFO hand key: %.2f CPU s over %.1f s = %.3f %% of a core"
              % (used, wall, 100 * used / wall))
        run.type("\x1b")
        run.wait_exit()
        os.close(writer)
        run.close()
    finally:
        shutil.rmtree(folder, True)


if __name__ == "__main__":
    main()
