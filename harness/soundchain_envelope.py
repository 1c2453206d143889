"""Finds the Morse tones in a recording: an envelope detector of our own.

The carrier is taken from the spectrum, the signal is mixed down to zero
frequency and smoothed by boxcars of one carrier period (which remove the
mixing product exactly for a steady tone), and each edge is the point
where the envelope crosses half the steady amplitude, interpolated between
samples. A boxcar is symmetric, so a half-amplitude point stays where it was.
"""

import numpy as np


def read_s16(path, channels=1):
    """Raw little-endian 16-bit samples as floats in [-1, 1), channels mixed."""
    data = np.fromfile(path, dtype="<i2").astype(np.float64) / 32768.0
    if channels > 1:
        data = data[: len(data) - len(data) % channels].reshape(-1, channels).mean(axis=1)
    return data


def carrier_hertz(samples, rate):
    """The strongest frequency, refined between FFT bins."""
    window = np.hanning(len(samples))
    spectrum = np.abs(np.fft.rfft(samples * window))
    spectrum[0] = 0
    peak = int(np.argmax(spectrum))
    if 0 < peak < len(spectrum) - 1:
        a, b, c = np.log(spectrum[peak - 1: peak + 2] + 1e-30)
        peak += 0.5 * (a - c) / (a - 2 * b + c)
    return peak * rate / len(samples)


def envelope(samples, rate, hertz, stages=3):
    """(envelope, offset): value i of the envelope belongs to sample i - offset.

    Each stage is a boxcar of one carrier period; three of them take the
    mixing product down far enough that the ramps of shaped edges keep their
    half-amplitude points to a microsecond.
    """
    length = max(1, round(rate / hertz))
    phase = 2 * np.pi * hertz / rate * np.arange(len(samples))
    mixed = samples * np.exp(-1j * phase)
    kernel = np.ones(length) / length
    for _ in range(stages):
        mixed = np.convolve(mixed, kernel, mode="same")
    # "same" centres an even kernel half a sample late, at every stage.
    offset = stages * ((length - 1) / 2 - (length - 1) // 2)
    return 2 * np.abs(mixed), offset


class Tone:
    def __init__(self, start, end, peak):
        self.start = start  # seconds from sample 0, half-amplitude points
        self.end = end
        self.peak = peak  # highest envelope value inside the tone

    @property
    def duration(self):
        return self.end - self.start

    def __repr__(self):
        return "Tone(%.6f, %.6f)" % (self.start, self.end)


def find_tones(samples, rate, hertz=None, min_seconds=0.001, stages=3):
    """(tones, steady amplitude, carrier): every tone at its half-amplitude points.

    Crossings closer than `min_seconds` (ripple on an edge) are merged. For
    hard-keyed tones one stage is better: the mixing product of a step does
    not cancel, and more stages spread it over the crossing.
    """
    if hertz is None:
        hertz = carrier_hertz(samples, rate)
    env, offset = envelope(samples, rate, hertz, stages)
    loud = env[env > 0.5 * env.max()]
    if len(loud) == 0:
        return [], 0.0, hertz
    steady = float(np.median(loud))
    half = steady / 2
    above = env > half
    edges = np.flatnonzero(above[1:] != above[:-1]) + 1

    def crossing(j):
        a, b = env[j - 1], env[j]
        return ((j - 1) + (half - a) / (b - a) - offset) / rate

    spans = []
    start = None
    for j in edges:
        if above[j]:
            start = j
        elif start is not None:
            spans.append([crossing(start), crossing(j), start, j])
            start = None
    merged = []
    for span in spans:
        if merged and span[0] - merged[-1][1] < min_seconds:
            merged[-1][1], merged[-1][3] = span[1], span[3]
        else:
            merged.append(span)
    tones = [Tone(s, e, float(env[a:b].max())) for s, e, a, b in merged
             if e - s >= min_seconds]
    return tones, steady, hertz
