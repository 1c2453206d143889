#!/usr/bin/env python3
"""The keyer's PARIS test on the real clock: prints how exact it is.

Runs `linesend --key-line=trace:FILE --sound=none` with Escape and Enter on
its input (the PARIS test) and an "e" typed ahead, whose key-down comes
exactly when the test ends. From the trace it prints the test's total length
against 125,520 steps, the error of every key-line edge against its ideal
time (p50, p99, max), and the CPU time the keyer used against the wall time.

    bench/paris_bench.py BUILD_DIR/linesend/linesend [--step-us=N]
"""

import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

PARIS = [".--.", ".-", ".-.", "..", "..."]
TEST_STEPS = 125520


def ideal_edges():
    """(step, on) of every edge of the test, the first key-down at step 0."""
    dot, dash, letter_gap, word_gap = 120, 360, 240, 720
    edges, t = [], 0
    for _ in range(20):
        for code in PARIS:
            for symbol in code:
                mark = dot if symbol == "." else dash
                edges += [(t, True), (t + mark, False)]
                t += mark + dot
            t += letter_gap
        t += word_gap
    t += word_gap
    assert t == TEST_STEPS
    return edges


def percentile(sorted_values, p):
    index = min(len(sorted_values) - 1, int(round(p / 100 * (len(sorted_values) - 1))))
    return sorted_values[index]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("linesend")
    parser.add_argument("--step-us", type=int, default=500)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "key.txt")
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        started = time.monotonic()
        result = subprocess.run(
            [args.linesend, "--key-line=trace:" + trace, "--sound=none",
             "--step-us=%d" % args.step_us],
            input=b"\x1b\re", stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        wall = time.monotonic() - started
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if result.returncode != 0:
            sys.exit("linesend failed (%d): %s" % (result.returncode, result.stderr.decode()))
        with open(trace) as f:
            changes = [(float(ms), state == "on") for ms, state in (l.split() for l in f)]

    step_ms = args.step_us / 1000
    ideal = ideal_edges()
    if len(changes) != len(ideal) + 2:
        sys.exit("expected %d edges, the trace has %d" % (len(ideal) + 2, len(changes)))
    start = changes[0][0]
    errors = []
    for (actual_ms, on), (steps, ideal_on) in zip(changes, ideal):
        if on != ideal_on:
            sys.exit("edges out of order")
        errors.append(abs(actual_ms - (start + steps * step_ms)))
    errors.sort()
    total_ms = changes[len(ideal)][0] - start
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

    print("PARIS test, step %d us, %d edges" % (args.step_us, len(ideal)))
    print("total: %.3f ms, ideal %.3f ms (125,520 steps): error %+.3f ms"
          % (total_ms, TEST_STEPS * step_ms, total_ms - TEST_STEPS * step_ms))
    print("edge error: p50 %.3f ms, p99 %.3f ms, max %.3f ms"
          % (percentile(errors, 50), percentile(errors, 99), errors[-1]))
    print("cpu: %.3f s of %.3f s wall (%.3f %%)" % (cpu, wall, 100 * cpu / wall))


if __name__ == "__main__":
    main()
