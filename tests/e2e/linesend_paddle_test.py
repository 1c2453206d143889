"""linesend's hand key end to end: a FIFO of Linux input event records written
here as a paddle adapter would, the key line traced. The paddle keys the line
at once, what it keyed shows decoded, and a paddle that vanishes lets the
line go with one notice while the keyboard goes on keying. A stop while a
contact is held acts at once. The terminal's own Ctrl keys are the paddle
under the kitty keyboard protocol (the test answers its query), and a
terminal that does not answer is refused."""

import os
import shutil
import signal
import struct
import tempfile
import time
import unittest

from key_trace import read_trace
from ptyharness import PtyProgram, build_dir

EV_KEY = 1
KEY_LEFTCTRL = 29  # the dit contact
DOT = 0.06  # 20 wpm


def linesend():
    return os.path.join(build_dir(), "linesend", "linesend")


def marks(changes):
    """Key-down lengths in seconds, checking that on and off alternate."""
    lengths = []
    for i in range(0, len(changes) - 1, 2):
        (down, on), (up, off) = changes[i], changes[i + 1]
        assert on and not off, changes
        lengths.append(up - down)
    return lengths


class LinesendPaddleTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lspaddle.")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.fifo = os.path.join(self.dir, "paddle")
        os.mkfifo(self.fifo)
        self.trace = os.path.join(self.dir, "key.txt")

    def test_paddle_keys_the_line_shows_its_text_and_may_vanish(self):
        p = PtyProgram([linesend(), "--key-line=trace:" + self.trace, "--sound=none", "--wpm=20",
                        "--paddle=evdev:" + self.fifo, "--keyer=iambic-b"])
        self.addCleanup(p.close)
        p.wait_for("Enter ESC 2 to set the keying weighting.")
        fd = os.open(self.fifo, os.O_WRONLY)

        def contact(pressed):
            t = time.clock_gettime(time.CLOCK_MONOTONIC)
            os.write(fd, struct.pack("qqHHi", int(t), int(t % 1 * 1e6), EV_KEY, KEY_LEFTCTRL,
                                     1 if pressed else 0))

        def hold(seconds):
            p.pump_until(time.monotonic() + seconds)

        # The dit contact held until the second dit is on the line, let go
        # within it: two dits, an "I". (Let go after a fixed time instead, a
        # test held up on a loaded machine would let a third dit begin.)
        contact(True)
        deadline = time.monotonic() + 5
        while len(read_trace(self.trace)) < 3:
            self.assertLess(time.monotonic(), deadline, "no second dit on the line")
            hold(0.002)
        contact(False)
        p.wait_until(lambda: len(read_trace(self.trace)) >= 4, "two dits on the line")
        p.wait_until(lambda: any(p.row(r).strip() == "I" for r in range(1, 26)), "the I decoded")
        changes = read_trace(self.trace)
        lengths = marks(changes)
        self.assertEqual(len(lengths), 2, changes)
        for length in lengths:
            self.assertAlmostEqual(length, DOT, delta=0.006)
        self.assertAlmostEqual(changes[2][0] - changes[1][0], DOT, delta=0.006)

        # Unplugged: said once, the line up, and the keyboard keys on.
        os.close(fd)
        p.wait_until(lambda: "has gone" in p.flat_text(), "the notice")
        hold(0.2)
        self.assertEqual(p.flat_text().count("has gone"), 1, p.flat_text())
        self.assertEqual(len(read_trace(self.trace)), 4, "nothing keyed by the gone paddle")
        p.type("e")
        p.wait_until(lambda: len(read_trace(self.trace)) >= 6, "the typed E on the line")
        p.signal(signal.SIGTERM)
        p.wait_exit()
        final = read_trace(self.trace)
        self.assertFalse(final[-1][1], "the line ends up")
        self.assertEqual(len(marks(final)), 3, final)


    def test_sigterm_while_a_contact_is_held_lets_the_line_up_at_once(self):
        p = PtyProgram([linesend(), "--key-line=trace:" + self.trace, "--sound=none", "--wpm=20",
                        "--paddle=evdev:" + self.fifo, "--keyer=straight"])
        self.addCleanup(p.close)
        p.wait_for("Enter ESC 2 to set the keying weighting.")
        fd = os.open(self.fifo, os.O_WRONLY)
        self.addCleanup(os.close, fd)
        t = time.clock_gettime(time.CLOCK_MONOTONIC)
        os.write(fd, struct.pack("qqHHi", int(t), int(t % 1 * 1e6), EV_KEY, KEY_LEFTCTRL, 1))
        p.wait_until(lambda: len(read_trace(self.trace)) >= 1, "the key down")
        p.pump(0.3)
        p.signal(signal.SIGTERM)
        self.assertEqual(p.wait_exit(timeout=15), 128 + signal.SIGTERM)
        final = read_trace(self.trace)
        self.assertEqual([on for _, on in final], [True, False], final)
        # Up at the signal, not at the ten seconds a held contact may last.
        self.assertLess(final[1][0] - final[0][0], 5.0, final)
        self.assertTrue(p.modes_restored())

    def terminal_run(self, *extra):
        p = PtyProgram([linesend(), "--key-line=trace:" + self.trace, "--sound=none", "--wpm=20",
                        "--paddle=terminal"] + list(extra))
        self.addCleanup(p.close)
        return p

    def test_a_terminal_without_the_kitty_protocol_is_refused(self):
        p = self.terminal_run()
        self.assertEqual(p.wait_exit(timeout=8), 2)
        p.pump(0.2)
        text = p.flat_text()
        self.assertIn("does not answer the kitty keyboard protocol", text)
        self.assertEqual(text.count("does not answer"), 1, text)
        self.assertNotIn("Enter ESC", text, "refused before the banner")
        self.assertTrue(p.modes_restored())
        # The flags pushed were taken off again.
        self.assertIn(b"\x1b[<u", bytes(p.raw))

    def test_the_terminals_ctrl_keys_are_the_paddle_and_other_keys_typed_text(self):
        p = self.terminal_run("--keyer=straight")
        p.answer_kitty_query(15)
        p.wait_for("Enter ESC 2 to set the keying weighting.")

        def hold(seconds):
            p.pump_until(time.monotonic() + seconds)

        # Left Ctrl pressed for a dah's length and let go: one mark, a "T".
        p.type("\x1b[57442;5u")
        hold(3 * DOT)
        p.type("\x1b[57442;5:3u")
        p.wait_until(lambda: len(read_trace(self.trace)) >= 2, "the mark on the line")
        p.wait_until(lambda: any(p.row(r).strip() == "T" for r in range(1, 26)), "the T decoded")
        lengths = marks(read_trace(self.trace))
        self.assertEqual(len(lengths), 1)
        # As long as the Ctrl key was down (its times are those of reading).
        self.assertGreater(lengths[0], 2 * DOT)
        self.assertLess(lengths[0], 3 * DOT + 0.2)
        # An "e" typed as the protocol sends it (press and release) is keyed.
        p.type("\x1b[101u\x1b[101;1:3u")
        p.wait_until(lambda: len(read_trace(self.trace)) >= 4, "the typed E on the line")
        e = marks(read_trace(self.trace))[1]
        self.assertAlmostEqual(e, DOT, delta=0.01)
        # Ctrl-C with the Ctrl key held: the run ends at once, the line up.
        p.type("\x1b[57442;5u")
        p.wait_until(lambda: len(read_trace(self.trace)) >= 5, "the key down")
        p.type("\x1b[99;5u")
        self.assertEqual(p.wait_exit(), 0)
        final = read_trace(self.trace)
        self.assertEqual(len(final), 6, final)
        self.assertFalse(final[-1][1], "the line ends up")
        self.assertIn(b"\x1b[<u", bytes(p.raw))
        self.assertTrue(p.modes_restored())


if __name__ == "__main__":
    unittest.main()
