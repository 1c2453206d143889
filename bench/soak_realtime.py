#!/usr/bin/env python3
"""cwdrill on the real clock for a long run: prints how exact and how cheap.

Runs `cwdrill --sound=file:WAV --key-line=trace:FILE` in a pseudo-terminal
with random characters at 40 wpm for the given time, then Ctrl-C. From the
trace it prints every keyed element's length against the ideal dot (30 ms)
and dash (90 ms), and the keyed span against the sum of the elements and
silences (drift); from the kernel, the CPU time the program used against the
wall time, and its peak resident size. The WAV is kept for an instrument.

    bench/soak_realtime.py BUILD_DIR [--seconds=600] [--wav=PATH]
"""

import argparse
import os
import resource
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

import ptyharness  # noqa: E402
from key_trace import read_trace  # noqa: E402

DOT = 0.030  # 40 words per minute


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=600)
    parser.add_argument("--wav", default="")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="soak.")
    wav = args.wav or os.path.join(work, "soak.wav")
    trace = os.path.join(work, "soak.trace")
    cwdrill = os.path.join(args.build, "cwdrill", "cwdrill")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    with ptyharness.PtyProgram([cwdrill, "--sound=file:" + wav, "--key-line=trace:" + trace]) as run:
        run.wait_for("Type any key to continue")
        run.type(" ")
        run.wait_for("Your response:")
        run.type("random\r")
        run.wait_for("(y or n)")
        run.type("n\r")
        run.wait_for("words per minute")
        run.type("40\r")
        start = time.monotonic()
        peak_kib = 0
        while time.monotonic() - start < args.seconds:
            run.pump(0.5)  # keep the pty drained so the program never blocks
            with open("/proc/%d/status" % run.process.pid) as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        peak_kib = max(peak_kib, int(line.split()[1]))
        run.key("ctrl_c")
        status = run.wait_exit(10)
        wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    user = after.ru_utime - before.ru_utime
    system = after.ru_stime - before.ru_stime

    changes = read_trace(trace)
    ons = [t for t, on in changes if on]
    offs = [t for t, on in changes if not on]
    # The last element may be cut by the Ctrl-C that ends the run.
    lengths = [off - on for on, off in zip(ons, offs)][:-1]
    ons = ons[:-1]
    errors = [min(abs(d - DOT), abs(d - 3 * DOT)) for d in lengths]
    errors.sort()
    print("run: %.1f s wall, exit status %s, %d elements keyed" % (wall, status, len(lengths)))
    print("CPU: user %.2f s, system %.2f s = %.2f %% of wall; peak RSS %d KiB"
          % (user, system, 100 * (user + system) / wall, peak_kib))
    if errors:
        print("element length error (trace): p50 %.3f ms, p99 %.3f ms, max %.3f ms"
              % (1e3 * statistics.median(errors), 1e3 * errors[int(0.99 * (len(errors) - 1))],
                 1e3 * errors[-1]))
        # Every key-down should sit on the 30 ms grid of the timeline: the
        # spread of the phase over the run is its drift.
        phases = [((t - ons[0]) / DOT) % 1.0 for t in ons]
        phases = [p - 1 if p > 0.5 else p for p in phases]
        print("key-down phase on the dot grid: first %.3f ms, last %.3f ms, max |.| %.3f ms"
              % (1e3 * DOT * phases[0], 1e3 * DOT * phases[-1],
                 1e3 * DOT * max(abs(p) for p in phases)))
    print("WAV for an instrument: " + wav)


if __name__ == "__main__":
    main()
