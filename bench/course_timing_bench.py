#!/usr/bin/env python3
"""Effective speed and standard spacing on rendered WAVs: prints the figures.

Renders "PARIS " four times with `cwdrill --render` at each speed pair and
spacing, finds every tone's edges at the half-amplitude points of its
envelope, and prints per case the PARIS period against 60/E s, the worst dot
and dash against 1.2/C s, and the character and word gaps in units.

    bench/course_timing_bench.py BUILD_DIR
"""

import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

TONES_PER_PARIS = 14  # .--. .- .-. .. ...
CASES = [
    # (label, character wpm, options)
    ("25/4", 25, ["--effective-wpm=4"], 4),
    ("20/10", 20, ["--effective-wpm=10"], 10),
    ("13/5", 13, ["--effective-wpm=5"], 5),
    ("standard 20", 20, ["--spacing=standard"], None),
    ("standard 5", 5, ["--spacing=standard"], None),
]


def render(cwdrill, directory, wpm, options):
    wav = os.path.join(directory, "out.wav")
    subprocess.run(
        [cwdrill, "--render", "--source=paris.txt", "--response=no",
         "--wpm=%d" % wpm, "--key-line=none", "--sound=file:" + wav] + options,
        cwd=directory, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        check=True)
    with wave.open(wav) as w:
        rate = w.getframerate()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
    return data.astype(np.float64) / 32768.0, rate


def tone_edges(samples, rate, hertz=600):
    """(start, end) seconds of every tone at the half-amplitude points of its
    envelope: the signal mixed down by the carrier and averaged over whole
    carrier periods, which keeps the middle of a symmetric edge in place."""
    period = int(round(rate / hertz))
    t = np.arange(len(samples)) / rate
    mixed = samples * np.exp(-2j * np.pi * hertz * t)
    # Three stages of one period each: the mixing product of an edge, which
    # one stage leaves as ripple, is gone; the kernel stays symmetric.
    for _ in range(3):
        mixed = np.convolve(mixed, np.ones(period) / period, mode="same")
    env = 2 * np.abs(mixed)
    # The steady amplitude: the envelope at the tones' flat tops.
    half = 0.5 * np.percentile(env[env > 0.5 * env.max()], 95)
    above = env > half
    flips = np.flatnonzero(above[1:] != above[:-1])
    times = []
    for i in flips:
        a, b = env[i], env[i + 1]
        times.append((i + (half - a) / (b - a)) / rate)
    return list(zip(times[0::2], times[1::2]))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    cwdrill = os.path.abspath(os.path.join(sys.argv[1], "cwdrill", "cwdrill"))
    with tempfile.TemporaryDirectory(prefix="course_bench.") as directory:
        with open(os.path.join(directory, "paris.txt"), "w") as f:
            f.write("PARIS " * 4)
        for label, wpm, options, effective in CASES:
            samples, rate = render(cwdrill, directory, wpm, options)
            tones = tone_edges(samples, rate)
            unit = 1.2 / wpm
            starts = [t[0] for t in tones]
            periods = [starts[(w + 1) * TONES_PER_PARIS] - starts[w * TONES_PER_PARIS]
                       for w in range(len(tones) // TONES_PER_PARIS - 1)]
            marks = [e - s for s, e in tones]
            dot_err = max(abs(m - unit) for m in marks if m < 2 * unit)
            dash_err = max(abs(m - 3 * unit) for m in marks if m >= 2 * unit)
            char_gap = (tones[4][0] - tones[3][1]) / unit
            word_gap = (tones[14][0] - tones[13][1]) / unit
            line = "%-12s tones %3d  dot err %.4f ms  dash err %.4f ms  char gap %.3f u  word gap %.3f u" % (
                label, len(tones), dot_err * 1e3, dash_err * 1e3, char_gap, word_gap)
            ideal = 60.0 / effective if effective else 50 * unit
            worst = max(abs(p - ideal) / ideal for p in periods)
            line += "  PARIS %.4f s (ideal %.4f, worst %.4f %%)" % (
                sum(periods) / len(periods), ideal, worst * 100)
            print(line)


if __name__ == "__main__":
    main()
