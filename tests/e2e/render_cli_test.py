"""cwdrill and morse --render from the command line, with no terminal at all:
the whole run at once into its sound file, the text on standard output, the
trace in the run's own milliseconds on the WAV's edges, and the runs it
cannot render refused with status 2 and the reason."""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest
import wave

import numpy as np

from ptyharness import build_dir

TEXT = b"VVV DE TEST\r\nPARIS 73\r\n"


def program(name):
    return os.path.join(build_dir(), name, name)


class RenderCliTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="render_cli.")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.text = os.path.join(self.dir, "lesson.txt")
        with open(self.text, "wb") as f:
            f.write(TEXT)

    def run_program(self, name, *options):
        return subprocess.run([program(name), *options], stdin=subprocess.DEVNULL,
                              capture_output=True, cwd=self.dir, timeout=60)

    def test_a_file_renders_at_once_with_its_text_and_trace(self):
        wav = os.path.join(self.dir, "out.wav")
        trace = os.path.join(self.dir, "key.txt")
        run = self.run_program("cwdrill", "--render", "--source=" + self.text,
                               "--wpm=20", "--tone=12000", "--sound=file:" + wav,
                               "--key-line=trace:" + trace)
        self.assertEqual(run.returncode, 0, run.stderr)
        out = run.stdout.decode("latin-1")
        self.assertIn("VVV DE TEST", out)
        self.assertIn("PARIS 73", out)
        self.assertEqual(run.stderr, b"")  # no bar: stderr is not a terminal
        with wave.open(wav) as w:
            rate = w.getframerate()
            s = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2") / 32768.0
        with open(trace) as f:
            edges = [(float(ms), state) for ms, state in
                     (line.split() for line in f)]
        # VVV 12 elements, DE 4, TEST 6, PARIS 14, 73 10: two edges each.
        self.assertEqual(len(edges), 2 * 46)
        self.assertEqual(edges[0], (0.0, "on"))
        # At 12 kHz every other sample is a peak: each edge's half-amplitude
        # point, found from the peaks, within a tenth of a sample of the
        # trace's time (the file starts 121 samples before time 0).
        for ms, state in edges:
            expected = ms / 1000 * rate + 121
            n0 = int(expected) - 60
            found = None
            for parity in (0, 1):
                p = np.abs(s[n0 + parity:n0 + 120 + parity:2])
                rising = state == "on"
                for i in range(len(p) - 1):
                    if (p[i] < 0.25 <= p[i + 1]) if rising else (p[i] >= 0.25 > p[i + 1]):
                        at = n0 + parity + 2 * (i + (0.25 - p[i]) / (p[i + 1] - p[i]))
                        found = at if found is None else max(found, at)
                        break
            self.assertIsNotNone(found, (ms, state))
            self.assertAlmostEqual(found, expected, delta=0.1, msg=(ms, state))

    def test_a_terminal_on_stderr_shows_the_progress_to_the_end(self):
        for options in (["--source=" + self.text], ["--source=random", "--groups=3"],
                        ["--source=random", "--minutes=0.2"]):
            with self.subTest(options=options):
                master, slave = os.openpty()
                try:
                    run = subprocess.run(
                        [program("morse"), "--render", "--wpm=30", "--sound=none",
                         *options],
                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                        stderr=slave, cwd=self.dir, timeout=60)
                    os.close(slave)
                    shown = b""
                    while True:
                        try:
                            chunk = os.read(master, 4096)
                        except OSError:  # EIO: the pty's other side is closed
                            break
                        if not chunk:
                            break
                        shown += chunk
                finally:
                    os.close(master)
                self.assertEqual(run.returncode, 0)
                shown = shown.decode()
                self.assertIn("100%", shown)
                # It moved on the way there, one line redrawn in place.
                self.assertGreater(shown.count("%"), 2, shown)
                self.assertNotIn("\n", shown.rstrip("\r\n"))

    def test_a_signal_ends_the_render_with_its_file_whole_and_the_line_up(self):
        for sig, status in ((signal.SIGTERM, 128 + signal.SIGTERM),
                            (signal.SIGINT, 0)):
            with self.subTest(signal=sig):
                wav = os.path.join(self.dir, "long.wav")
                trace = os.path.join(self.dir, "long.txt")
                # Days of random groups: far longer than the test waits. The
                # text pipe, read only at the start, holds the run back once
                # full; 8 kHz keeps the file small meanwhile.
                proc = subprocess.Popen(
                    [program("cwdrill"), "--render", "--source=random",
                     "--wpm=40", "--minutes=100000", "--rate=8000",
                     "--sound=file:" + wav, "--key-line=trace:" + trace],
                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                    stderr=subprocess.DEVNULL, cwd=self.dir)
                self.addCleanup(proc.stdout.close)
                # The practice has begun once its first group is echoed.
                seen = b""
                while seen.count(b" ", seen.rfind(b"F9 to pause.") + 1) < 3 \
                        or b"F9 to pause." not in seen:
                    chunk = proc.stdout.read1(4096)
                    self.assertTrue(chunk, seen)
                    seen += chunk
                proc.send_signal(sig)
                proc.stdout.read()
                self.assertEqual(proc.wait(timeout=60), status)
                with wave.open(wav) as w:  # a whole file: its header is right
                    frames = w.getnframes()
                    self.assertEqual(os.path.getsize(wav), 44 + 2 * frames)
                self.assertGreater(frames, 0)
                with open(trace) as f:
                    lines = f.read().split("\n")
                self.assertTrue(lines[-2].endswith(" off"), lines[-3:])

    def test_runs_that_would_wait_or_need_a_device_are_refused(self):
        cases = [
            (["--source=keyboard", "--wpm=20", "--sound=none"], "keyboard"),
            (["--source=random", "--wpm=20", "--sound=none"], "--groups or --minutes"),
            (["--source=" + self.text, "--sound=none"], "--wpm"),
            (["--source=" + self.text, "--wpm=20"], "--sound=file:PATH"),
            (["--source=" + self.text, "--wpm=20", "--sound=none", "--response=yes"],
             "response drill"),
        ]
        for name in ("cwdrill", "morse"):
            for options, reason in cases:
                with self.subTest(program=name, options=options):
                    run = self.run_program(name, "--render", *options)
                    self.assertEqual(run.returncode, 2)
                    self.assertIn(reason, run.stderr.decode())
        run = self.run_program("cwdrill", "--render", "--source=" + self.text,
                               "--wpm=20", "--sound=none", "--key-line=break:/dev/null")
        self.assertEqual(run.returncode, 2)
        self.assertIn("serial port", run.stderr.decode())

    def test_random_groups_render_into_every_lossy_format(self):
        for ext in ("ogg", "opus", "mp3"):
            with self.subTest(ext=ext):
                out = os.path.join(self.dir, "groups." + ext)
                run = self.run_program("morse", "--render", "--source=random",
                                       "--wpm=25", "--groups=4", "--quality=3",
                                       "--noise=10", "--qsb=5", "--seed=2",
                                       "--sound=file:" + out)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertGreater(os.path.getsize(out), 1000)


if __name__ == "__main__":
    unittest.main()
