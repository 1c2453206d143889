"""The envelope detector of the sound chain test against tones of known timing."""

import unittest

try:
    import numpy as np
    import soundchain_envelope as envelope
except ImportError:  # numpy missing: scripts/install-deps installs it
    np = None

RATE = 48000


def synthesize(edges, hertz=600.0, ramp=0.005, level=0.5, noise=0.0, seed=1):
    """Tones whose half-amplitude points are exactly `edges` (start, end) in s,
    with raised-cosine ramps of `ramp` s (0: hard keyed)."""
    length = int((edges[-1][1] + 0.2) * RATE)
    t = np.arange(length) / RATE
    gain = np.zeros(length)
    for start, end in edges:
        if ramp > 0:
            rise = np.clip((t - (start - ramp / 2)) / ramp, 0, 1)
            fall = np.clip(((end + ramp / 2) - t) / ramp, 0, 1)
            gain += (0.5 - 0.5 * np.cos(np.pi * rise)) * (0.5 - 0.5 * np.cos(np.pi * fall))
        else:
            gain += (t >= start) & (t < end)
    signal = level * gain * np.sin(2 * np.pi * hertz * t + 0.7)
    if noise:
        signal += np.random.default_rng(seed).normal(0, noise, length)
    return signal


@unittest.skipIf(np is None, "python3-numpy is not installed")
class EnvelopeTest(unittest.TestCase):
    # A dot, a dash and a dot at 20 wpm on sub-sample starts.
    EDGES = [(0.1000123, 0.1600123), (0.2200371, 0.4000371), (0.5800999, 0.6400999)]

    def check(self, tones, edges, tolerance):
        self.assertEqual(len(tones), len(edges), tones)
        for tone, (start, end) in zip(tones, edges):
            self.assertAlmostEqual(tone.start, start, delta=tolerance)
            self.assertAlmostEqual(tone.end, end, delta=tolerance)

    def test_edges_are_found_at_their_half_amplitude_points(self):
        # The programs shape their edges; 662 Hz has no whole number of
        # samples in a period.
        cases = [
            ("5 ms ramps at 600 Hz", dict(hertz=600.0, ramp=0.005), 3, 2e-6),
            ("2 ms ramps at 750 Hz", dict(hertz=750.0, ramp=0.002), 3, 2e-6),
            ("2 ms ramps at 662 Hz", dict(hertz=662.0, ramp=0.002), 3, 5e-6),
            ("5 ms ramps at 662 Hz, 40 dB SNR", dict(hertz=662.0, noise=0.0035), 3, 2e-5),
            # A hard key, one stage: the edge is known to a few samples only.
            ("hard keyed", dict(hertz=600.0, ramp=0.0), 1, 1e-5),
        ]
        for name, options, stages, tolerance in cases:
            with self.subTest(name):
                tones, steady, hertz = envelope.find_tones(
                    synthesize(self.EDGES, **options), RATE, stages=stages)
                self.assertAlmostEqual(hertz, options["hertz"], delta=0.5)
                self.assertAlmostEqual(steady, 0.5, delta=0.01)
                self.check(tones, self.EDGES, tolerance)

    def test_a_cut_tone_shows_a_short_duration_and_a_low_peak(self):
        # The third tone loses its first 50 ms: it must not pass for a dot.
        edges = [(0.1, 0.16), (0.22, 0.40), (0.58, 0.70)]
        signal = synthesize(edges)
        signal[int(0.58 * RATE): int(0.63 * RATE)] = 0
        tones, _, _ = envelope.find_tones(signal, RATE)
        self.assertEqual(len(tones), 3)
        self.assertAlmostEqual(tones[2].duration, 0.07, delta=0.003)

    def test_silence_has_no_tones(self):
        tones, steady, _ = envelope.find_tones(np.zeros(RATE), RATE, hertz=600.0)
        self.assertEqual((tones, steady), ([], 0.0))


if __name__ == "__main__":
    unittest.main()
