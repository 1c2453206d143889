#!/usr/bin/env python3
"""cwdrill practising a file on the real clock: prints how exact and how cheap.

Runs `cwdrill --sound=file:WAV --key-line=trace:FILE` in a pseudo-terminal
on a practice file (MORSE.TXT of the project by default) at a given speed,
to the file's end. From the WAV (our own envelope detector) it prints every
element's and every gap's error against the ideal lengths (a dot, a dash;
the silences are whole dots: 1 in a character, 3 between characters, 9
between words, more where gaps add up), from the trace the key line's edges
against the audio's (aligned on the first key-down), and the CPU time the
program used.

    bench/cwdrill_file_bench.py BUILD_DIR [--file=PATH] [--wpm=40]
"""

import argparse
import os
import resource
import shutil
import statistics
import sys
import tempfile
import time
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "harness"))

import ptyharness  # noqa: E402
from key_trace import read_trace  # noqa: E402
from soundchain_envelope import find_tones  # noqa: E402


def percentiles(errors):
    values = sorted(abs(e) * 1000 for e in errors)
    if not values:
        return "n=0"
    p99 = values[min(len(values) - 1, int(0.99 * len(values)))]
    return "n=%d p50=%.3f ms p99=%.3f ms max=%.3f ms" % (
        len(values), statistics.median(values), p99, values[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--file", default=os.path.join(HERE, "..", "MORSE.TXT"))
    parser.add_argument("--wpm", type=float, default=40)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.file = os.path.abspath(args.file)
    dot = 1.2 / args.wpm

    work = tempfile.mkdtemp(prefix="cwdrill-bench.")
    try:
        shutil.copy(args.file, os.path.join(work, "MORSE.TXT"))
        wav = os.path.join(work, "out.wav")
        trace = os.path.join(work, "key.txt")
        os.chdir(work)
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        started = time.monotonic()
        p = ptyharness.PtyProgram([os.path.join(args.build, "cwdrill", "cwdrill"),
                                   "--sound=file:" + wav, "--key-line=trace:" + trace])
        p.wait_for("Type any key to continue")
        p.type(" ")
        p.wait_for("or type a file name")
        p.type("\r")
        p.wait_for("words per minute")
        p.type("%g\r" % args.wpm)
        status = p.wait_exit(timeout=3600)
        wall = time.monotonic() - started
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        p.close()

        with wave.open(wav) as w:
            rate = w.getframerate()
            samples = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2") / 32768.0
        tones, _, hertz = find_tones(samples, rate)
        element_errors = [t.duration - dot * (1 if t.duration < 2 * dot else 3) for t in tones]
        gap_errors = []
        for a, b in zip(tones, tones[1:]):
            gap = b.start - a.end
            dots = max(1, round(gap / dot))
            gap_errors.append(gap - dots * dot)

        changes = read_trace(trace)
        edges_audio = [e for t in tones for e in (t.start, t.end)]
        edges_line = [t for t, _ in changes][:len(edges_audio)]
        edge_errors = [(l - edges_line[0]) - (a - edges_audio[0])
                       for l, a in zip(edges_line, edges_audio)]
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

        print("cwdrill on %s at %g wpm: exit %d, %.1f s wall, %d tones at %.1f Hz"
              % (os.path.basename(args.file), args.wpm, status, wall, len(tones), hertz))
        print("element length error   " + percentiles(element_errors))
        print("gap length error       " + percentiles(gap_errors))
        print("key line vs audio edge " + percentiles(edge_errors)
              + " (%d line changes, %d audio edges)" % (len(changes), len(edges_audio)))
        print("CPU %.2f s = %.2f %% of wall" % (cpu, 100 * cpu / wall))
    finally:
        shutil.rmtree(work, True)


if __name__ == "__main__":
    main()
