"""A scripted learner on a pseudo-terminal: it knows K and takes M for K, so
every K is right at the first try and every M a miss with K typed for it.
The history its runs leave and what --progress shows must be what it did;
the SVG drawn of it opens in a real browser (headless Chromium) with the bars
where the figures put them."""

import os
import shutil
import subprocess
import tempfile
import unittest
import zlib

import numpy as np

from ptyharness import PtyProgram, build_dir


def cwdrill():
    return os.path.join(build_dir(), "cwdrill", "cwdrill")


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG as an array (rows, columns, 3)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour, interlace = body[8], body[9], body[12]
            assert depth == 8 and colour in (2, 6) and interlace == 0, body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    out = np.zeros((height, stride), dtype=np.int32)
    previous = np.zeros(stride, dtype=np.int32)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = np.frombuffer(raw, dtype=np.uint8, count=stride, offset=y * (stride + 1) + 1).astype(np.int32)
        if kind == 0:
            row = line
        elif kind == 2:
            row = (line + previous) % 256
        else:
            row = np.zeros(stride, dtype=np.int32)
            for x in range(stride):
                a = row[x - channels] if x >= channels else 0
                b = previous[x]
                c = previous[x - channels] if x >= channels else 0
                if kind == 1:
                    predictor = a
                elif kind == 3:
                    predictor = (a + b) // 2
                else:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                row[x] = (line[x] + predictor) % 256
        out[y] = row
        previous = row
    return out.reshape(height, width, channels)[:, :, :3]


class ScriptedLearnerTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="learner.")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.stats = os.path.join(self.dir, "learner.stats")

    def lesson_run(self, answers):
        """Lesson 1 (K and M): the learner types k for each character, and m
        when k was wrong, until `answers` characters are echoed; then Ctrl-C.
        Returns the characters echoed."""
        p = PtyProgram([cwdrill(), "--sound=none", "--key-line=none", "--koch",
                        "--wpm=40", "--stats=" + self.stats])
        self.addCleanup(p.close)
        p.wait_for("Type any key to continue")
        p.type(" ")
        p.wait_for("koch: 1")
        # New characters are first sounded with their names on row 3; the
        # learner listens before answering.
        p.wait_until(lambda: "New:" not in p.row(3), "the introduction's end", timeout=20)
        echoed = ""
        while len(echoed) < answers:
            for key in "km":
                p.type(key)
                try:
                    # Long enough that a right key's echo is never missed
                    # on a loaded machine (the next key would then go to
                    # the next character).
                    p.wait_until(lambda: len(p.row(4).replace(" ", "")) > len(echoed),
                                 "an echo", timeout=5)
                    break
                except AssertionError:
                    continue
            echoed = p.row(4).replace(" ", "")
        p.type("\x03")
        self.assertEqual(p.wait_exit(), 0)
        return echoed

    def progress(self, *extra):
        run = subprocess.run([cwdrill(), "--stats=" + self.stats] + list(extra),
                             capture_output=True, timeout=10)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout.decode()

    def test_history_and_progress_match_what_the_learner_did(self):
        runs = [self.lesson_run(6), self.lesson_run(4)]
        with open(self.stats) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[0], "cwsuite statistics 2")
        sessions = [i for i, line in enumerate(lines) if line.startswith("session ")]
        self.assertEqual(len(sessions), 2)
        for echoed, start in zip(runs, sessions):
            fields = lines[start].split()
            self.assertEqual(fields[2], "1")  # lesson 1
            seen = {}
            for line in lines[start + 1:]:
                if not line.startswith("seen "):
                    break
                f = line.split()
                seen[f[1]] = (int(f[2]), int(f[3]))
            expected = {c: (echoed.count(c), echoed.count(c) if c == "K" else 0)
                        for c in "KM" if c in echoed}
            self.assertEqual(seen, expected, echoed)
        everything = "".join(runs)
        k, m = everything.count("K"), everything.count("M")
        totals = {line.split()[1]: line.split() for line in lines if line.startswith("char ")}
        if m:
            self.assertEqual(totals["M"][3], "0")
            self.assertEqual(totals["M"][6], "K:%d" % m)

        shown = self.progress("--progress")
        self.assertIn("Koch lesson 1, next U", shown)
        rows = [line for line in shown.splitlines() if line[:1] in "KM" and line[1:2] == " "]
        # Both characters of the lesson are listed, worst first: one with no
        # trials yet, then M (never right at the first try), then K (always).
        # The drill draws the characters at random, so either may be missing.
        self.assertEqual([r[0] for r in rows], ["K", "M"] if k == 0 else ["M", "K"])
        if not k:
            self.assertRegex(shown, r"\nK     -{20}  no trials yet")
        if not m:
            self.assertRegex(shown, r"\nM     -{20}  no trials yet")
        if k:
            self.assertRegex(shown, r"\nK     #{20} +%d/%d +100%%" % (k, k))
            self.assertIn("K: %d trials, needs 20" % k, shown)
        if m:
            self.assertRegex(shown, r"\nM     -{20} +0/%d +0%%" % m)
            self.assertIn("M: %d trials, needs 20" % m, shown)
        session_lines = [line for line in shown.splitlines() if line[:4].isdigit()]
        self.assertEqual(len(session_lines), 2)
        for line, echoed in zip(session_lines, runs):
            self.assertIn("%3.0f%%" % (100.0 * echoed.count("K") / len(echoed)), line)

    @unittest.skipUnless(shutil.which("chromium"), "Debian's chromium is not installed")
    def test_the_drawing_opens_in_a_browser_with_its_bars_in_place(self):
        echoed = self.lesson_run(4)
        k = echoed.count("K")
        # The page's body has a margin of 8 px around the image.
        for name, left in (("progress.svg", 40), ("progress.html", 48)):
            with self.subTest(name):
                drawing = os.path.join(self.dir, name)
                self.progress("--progress=" + drawing)
                shot = os.path.join(self.dir, name + ".png")
                profile = tempfile.mkdtemp(prefix="chromium.", dir=self.dir)
                command = ["chromium", "--headless", "--disable-gpu", "--disable-quic",
                           "--no-first-run", "--disable-background-networking",
                           "--disable-component-update", "--disable-sync",
                           "--user-data-dir=" + profile, "--window-size=800,700",
                           "--screenshot=" + shot, "file://" + drawing]
                if os.geteuid() == 0:
                    command.insert(1, "--no-sandbox")
                subprocess.run(command, capture_output=True, timeout=120, check=True)
                pixels = read_png(shot)
                red = np.all(np.abs(pixels - [0xc6, 0x28, 0x28]) <= 8, axis=2)
                blue = np.all(np.abs(pixels - [0x15, 0x65, 0xc0]) <= 8, axis=2)
                # Neither character is known yet, so both bars are red: K's
                # filled (300 x 14 px), M's empty.
                self.assertAlmostEqual(red.sum() / (300 * 14), 1 if k else 0, delta=0.1)
                if k:
                    columns = np.nonzero(red.any(axis=0))[0]
                    self.assertEqual((columns.min(), columns.max() - columns.min() + 1), (left, 300))
                # The answer-time bars are blue, from 400 px right of the
                # accuracy bars (one session draws no line yet).
                self.assertGreater(blue.sum(), 14)
                self.assertEqual(np.nonzero(blue.any(axis=0))[0].min(), left + 400)


if __name__ == "__main__":
    unittest.main()
