"""An unattended cwdrill run: the set-up answered on the command line, no
keyboard input at all, random groups that end after a given number."""

import os
import shutil
import subprocess
import tempfile
import unittest
import wave

import numpy as np

from ptyharness import build_dir
from soundchain_envelope import find_tones

DOT_30 = 0.040  # seconds, at 30 words per minute


class UnattendedRunTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="unattended.")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_three_groups_then_status_zero_without_input(self):
        wav = os.path.join(self.dir, "out.wav")
        run = subprocess.run(
            [os.path.join(build_dir(), "cwdrill", "cwdrill"),
             "--source=random", "--response=no", "--wpm=30", "--groups=3",
             "--sound=file:" + wav],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, cwd=self.dir, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        out = run.stdout.decode("latin-1")
        self.assertIn("Your response: random", out)
        self.assertIn("(y or n) no", out)
        self.assertIn("words per minute: 30", out)
        # The echo: three groups of five, a space between, then the line end.
        echo = out[out.rindex("F9 to pause."):]
        line = echo.split("\n\n", 1)[1].split("\n")[0]
        groups = line.split(" ")
        self.assertEqual([len(g) for g in groups], [5, 5, 5], echo)
        # The WAV holds exactly fifteen characters: runs of tones parted by
        # gaps longer than the one-dot space inside a character.
        with wave.open(wav) as w:
            rate = w.getframerate()
            data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
        tones, _, _ = find_tones(data.astype(np.float64) / 32768.0, rate, 600)
        gaps = [b.start - a.end for a, b in zip(tones, tones[1:])]
        characters = 1 + sum(1 for g in gaps if g > 2 * DOT_30)
        self.assertEqual(characters, 15)

    def test_a_value_out_of_bounds_is_a_usage_error(self):
        for option in ["--tone=20", "--wpm=0", "--groups=x", "--response=maybe"]:
            with self.subTest(option=option):
                run = subprocess.run(
                    [os.path.join(build_dir(), "morse", "morse"), option],
                    stdin=subprocess.DEVNULL, capture_output=True, cwd=self.dir,
                    timeout=60)
                self.assertEqual(run.returncode, 2)
                self.assertIn(option.split("=")[0], run.stderr.decode())
                self.assertEqual(run.stdout, b"")


if __name__ == "__main__":
    unittest.main()
