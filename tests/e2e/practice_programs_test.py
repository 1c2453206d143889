"""cwdrill and morse end to end: each in a pseudo-terminal under pyte, a
practice file sounded into a WAV with the key line traced, a keyboard run
ended by Ctrl-C, an arrow key changing the status, morse's stop report."""

import os
import shutil
import tempfile
import time
import unittest
import wave

import numpy as np

from key_trace import read_trace
from ptyharness import PtyProgram, build_dir
from soundchain_envelope import find_tones

DOT_40 = 0.030  # seconds, at 40 words per minute
# "PARIS": the elements in order, 1 for a dot and 3 for a dash.
PARIS = [1, 3, 3, 1, 1, 3, 1, 3, 1, 1, 1, 1, 1, 1]


def program(name):
    return os.path.join(build_dir(), name, name)


def read_wav(path):
    with wave.open(path) as w:
        rate = w.getframerate()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
    return data.astype(np.float64) / 32768.0, rate


class PracticeProgramTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="practice.")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.trace = os.path.join(self.dir, "key.txt")
        self.wav = os.path.join(self.dir, "out.wav")
        # The programs look for MORSE.TXT where they start.
        self.addCleanup(os.chdir, os.getcwd())

    def start(self, name, args):
        p = PtyProgram([program(name)] + args)
        self.addCleanup(p.close)
        return p

    def set_up(self, p, source, speed, response=None):
        """Answers the introduction, the source, the response question, the speed."""
        p.wait_for("Type any key to continue")
        p.type(" ")
        p.wait_for("or type a file name")
        p.type(source + "\r")
        if response is not None:
            p.wait_until(lambda: "(y or n)" in p.text(), "the response question")
            p.type(response + "\r")
        p.wait_until(lambda: "minute" in p.text(), "the speed prompt")
        p.type(speed + "\r")

    def test_cwdrill_file_sounded_and_keyed_to_its_end(self):
        with open(os.path.join(self.dir, "MORSE.TXT"), "wb") as f:
            f.write(b"paris\r\n")
        os.chdir(self.dir)
        p = self.start("cwdrill", ["--sound=file:" + self.wav, "--key-line=trace:" + self.trace])
        self.set_up(p, "", "40")
        self.assertEqual(p.wait_exit(timeout=10), 0)
        self.assertTrue(p.modes_restored())
        self.assertIn("PARIS", p.text())

        samples, rate = read_wav(self.wav)
        tones, _, hertz = find_tones(samples, rate)
        self.assertAlmostEqual(hertz, 600, delta=1)
        self.assertEqual([round(t.duration / DOT_40) for t in tones], PARIS)
        for tone, dots in zip(tones, PARIS):
            self.assertAlmostEqual(tone.duration, dots * DOT_40, delta=0.0001)
        # The silence after each element is one dot; between letters 3.
        gaps = [round((b.start - a.end) / DOT_40) for a, b in zip(tones, tones[1:])]
        self.assertEqual(gaps, [1, 1, 1, 3, 1, 3, 1, 1, 3, 1, 3, 1, 1])
        for a, b, dots in zip(tones, tones[1:], gaps):
            self.assertAlmostEqual(b.start - a.end, dots * DOT_40, delta=0.0001)

        changes = read_trace(self.trace)
        self.assertEqual([on for _, on in changes], [True, False] * len(PARIS))
        ons = changes[0::2]
        for i, dots in enumerate(PARIS):
            self.assertAlmostEqual(changes[2 * i + 1][0] - ons[i][0], dots * DOT_40, delta=0.002)
        # The key line follows the sound's own timeline: each key-down stands
        # where its tone starts, counted from the first.
        for (down, _), tone in zip(ons, tones):
            self.assertAlmostEqual(down - ons[0][0], tone.start - tones[0].start, delta=0.002)

    def test_cwdrill_keyboard_run_ends_with_ctrl_c(self):
        p = self.start("cwdrill", ["--sound=none", "--key-line=trace:" + self.trace])
        self.set_up(p, "k", "20")
        p.wait_for("freq:")
        p.type("e")
        p.wait_until(lambda: p.row(4).startswith("E"), "the echo of E")
        p.type("\x03")
        self.assertEqual(p.wait_exit(), 0)
        self.assertIn("*Break*", p.row(4))
        self.assertTrue(p.modes_restored())
        self.assertFalse(p.screen.on_alternate)
        changes = read_trace(self.trace)
        self.assertEqual(changes[-1][1], False)

    def test_arrow_key_changes_the_status_while_random_groups_sound(self):
        p = self.start("cwdrill", ["--sound=none", "--key-line=none"])
        self.set_up(p, "random", "20", response="n")
        p.wait_until(lambda: "freq:  600" in p.row(2), "the first status")
        p.key("up")
        p.wait_until(lambda: "freq:  662.4" in p.row(2), "the raised pitch")
        p.key("right")
        p.wait_until(lambda: "wpm:  21" in p.row(1), "the faster speed")
        p.type("\x03")
        self.assertEqual(p.wait_exit(), 0)
        self.assertTrue(p.modes_restored())

    def test_morse_file_run_ends_with_the_stop_report_and_a_key(self):
        with open(os.path.join(self.dir, "MORSE.TXT"), "wb") as f:
            f.write(b"e-\r\n")
        os.chdir(self.dir)
        p = self.start("morse", ["--sound=file:" + self.wav])
        self.set_up(p, "", "40")
        p.wait_for("Hit any key to return to system", timeout=10)
        self.assertIn("E-", p.row(4))
        self.assertTrue(any(p.row(r).startswith("STOP in line") for r in range(5, 12)), p.text())
        # A key typed before the wait is discarded; the next one ends the run.
        p.type("x")
        time.sleep(1.0)
        p.pump()
        self.assertIsNone(p.process.poll())
        p.type("y")
        self.assertEqual(p.wait_exit(), 0)
        self.assertTrue(p.modes_restored())
        samples, rate = read_wav(self.wav)
        tones, _, hertz = find_tones(samples, rate)
        self.assertAlmostEqual(hertz, 750, delta=1)
        # "E", then "-" sounded as -...-
        self.assertEqual([round(t.duration / DOT_40) for t in tones], [1, 3, 1, 1, 1, 3])


if __name__ == "__main__":
    unittest.main()
