"""Stereo through the real sound chain: cwdrill and morse play live with
--stereo into a private PulseAudio server whose null sink has two channels,
through the programs' own client (--sound=pulse). The sink's monitor is
recorded: a tone below the middle pitch is heard on the left, one above it
on the right, each by the pan its pitch gives; without --stereo the one
channel is in both ears.

Skipped when PulseAudio, its ALSA plugin, numpy or pyte is missing."""

import os
import shutil
import tempfile
import time
import unittest

try:
    import numpy as np
except ImportError:
    np = None

from ptyharness import build_dir
from soundchain_run import missing_parts


def left_over_right(frames):
    """Energy of the left channel over the right's, of interleaved frames."""
    left = float(np.sum(frames[0::2] ** 2))
    right = float(np.sum(frames[1::2] ** 2))
    return left / right if right > 0 else float("inf")


@unittest.skipIf(missing_parts(), "missing: %s" % ", ".join(missing_parts()))
class SoundchainStereoTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="soundchain_stereo.")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.text = os.path.join(self.dir, "practice.txt")
        with open(self.text, "w") as out:
            out.write("PARIS PARIS\r\n")

    def play(self, program, sound, *options):
        """The recorded frames of one live run of the practice text."""
        import ptyharness
        from private_sound_server import PrivateSoundServer
        with PrivateSoundServer(channels=2) as pulse:
            argv = [os.path.join(build_dir(), program, program), sound, "--source=" + self.text,
                    "--response=no", "--wpm=25", *options]
            if program == "cwdrill":
                argv.append("--key-line=none")
            with ptyharness.PtyProgram(argv, env=pulse.env) as run:
                if program == "morse":
                    # The compact edition waits for a key at the end, and
                    # drops one typed before its wait begins.
                    run.wait_for("Hit any key", timeout=60)
                    deadline = time.monotonic() + 30
                    while run.process.poll() is None and time.monotonic() < deadline:
                        run.type(" ")
                        run.pump(0.5)
                status = run.wait_exit(60)
                self.assertTrue(run.modes_restored())
            self.assertEqual(status, 0, run.text())
            time.sleep(0.3)
            pulse.stop_recording()
            samples, _ = pulse.recording()
        self.assertGreater(np.max(np.abs(samples)), 0.1, "nothing heard")
        return samples

    def test_each_pitch_is_heard_on_its_side(self):
        # The middle is 600 Hz and each side 300 Hz from it, panned linearly:
        # 400 Hz gives the right ear a third of the left's amplitude.
        # (ALSA's pulse plugin is left out: under ThreadSanitizer its own
        # threads inside libpulse are reported, with or without stereo.)
        rows = [("cwdrill", "--sound=pulse", "400", 9.0),
                ("cwdrill", "--sound=pulse", "800", 1 / 9.0),
                ("morse", "--sound=pulse", "400", 9.0),
                ("morse", "--sound=pulse", "800", 1 / 9.0)]
        for program, sound, tone, ratio in rows:
            with self.subTest(program=program, sound=sound, tone=tone):
                frames = self.play(program, sound, "--stereo", "--tone=" + tone)
                self.assertAlmostEqual(left_over_right(frames) / ratio, 1.0, delta=0.1)

    def test_without_stereo_the_tone_is_in_both_ears(self):
        frames = self.play("cwdrill", "--sound=pulse", "--tone=400")
        self.assertAlmostEqual(left_over_right(frames), 1.0, delta=0.02)


if __name__ == "__main__":
    unittest.main()
