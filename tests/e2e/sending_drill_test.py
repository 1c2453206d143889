"""The sending drill in a pseudo-terminal, its hand key a FIFO of Linux input
event records written here as a paddle adapter would: items keyed, read and
judged, the key line traced and the statistics file kept; a hand key that
vanishes and one held down let the line go with a notice; bad options
refused."""

import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

from ptyharness import PtyProgram, build_dir

EV_KEY = 1
KEY_LEFTCTRL = 29
CODES = {"C": "-.-.", "Q": "--.-", "T": "-", "E": ".", "S": "..."}
DOT = 0.06  # 20 wpm


def cwdrill():
    return os.path.join(build_dir(), "cwdrill", "cwdrill")


class Paddle:
    """The writing end of the FIFO; each record stamped on CLOCK_MONOTONIC.
    While keying, records are stamped at their planned times on a timeline
    of whole dots and written when those come, so a test held up on a loaded
    machine still keys marks and spaces of their exact lengths."""

    # Records carry their own times; keys of a terminal are timed as they come.
    stamped = True

    def __init__(self, path, program):
        self.program = program
        self.fd = os.open(path, os.O_WRONLY)
        self.planned = None  # the next record's time while keying

    def contact(self, pressed):
        """Writes a record stamped now (or at its planned time); returns the
        stamp in seconds as written."""
        t = time.clock_gettime(time.CLOCK_MONOTONIC) if self.planned is None else self.planned
        seconds, micros = int(t), int(t % 1 * 1e6)
        os.write(self.fd, struct.pack("qqHHi", seconds, micros, EV_KEY,
                                      KEY_LEFTCTRL, 1 if pressed else 0))
        return seconds + micros / 1e6

    def hold(self, seconds):
        if self.planned is not None:
            self.planned += seconds
            end = self.planned
        else:
            end = time.monotonic() + seconds
        self.program.pump_until(end)

    def key(self, text):
        if self.stamped:
            self.planned = time.clock_gettime(time.CLOCK_MONOTONIC)
        try:
            for c in text:
                for symbol in CODES[c]:
                    self.contact(True)
                    self.hold(DOT if symbol == "." else 3 * DOT)
                    self.contact(False)
                    self.hold(DOT)
                self.hold(2 * DOT)
        finally:
            self.planned = None

    def close(self):
        if self.fd >= 0:
            os.close(self.fd)
        self.fd = -1


class SendingDrillTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="send.")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.fifo = os.path.join(self.dir, "paddle")
        os.mkfifo(self.fifo)
        self.trace = os.path.join(self.dir, "trace")
        self.stats = os.path.join(self.dir, "stats")
        self.words = os.path.join(self.dir, "words.txt")
        with open(self.words, "w") as f:
            f.write("cq test\n")

    def start(self, *extra):
        p = PtyProgram([cwdrill(), "--send", "--paddle=evdev:" + self.fifo, "--keyer=straight",
                        "--key-line=trace:" + self.trace, "--sound=none", "--wpm=20",
                        "--source=" + self.words, "--stats=" + self.stats] + list(extra))
        self.addCleanup(p.close)
        p.wait_for("Send: CQ")
        paddle = Paddle(self.fifo, p)
        self.addCleanup(paddle.close)
        return p, paddle

    def trace_lines(self):
        with open(self.trace) as f:
            return [line.split()[1] for line in f]

    def test_keyed_items_are_read_judged_traced_and_kept(self):
        p, paddle = self.start("--groups=2")
        paddle.key("CQ")
        p.wait_for("Send: TEST")
        paddle.key("TEST")
        self.assertEqual(p.wait_exit(), 0)
        p.pump(0.2)
        text = p.text()
        self.assertIn("Read: CQ  right", text)
        self.assertIn("Read: TEST  right", text)
        self.assertIn("sent  2 items, 2 decoded right (100%)", text)
        self.assertTrue(p.modes_restored())
        # One on and one off for each of the 14 marks.
        self.assertEqual(self.trace_lines(), ["on", "off"] * 14)
        with open(self.stats) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[0], "cwsuite statistics 2")
        self.assertTrue(any(line.startswith("send 2 2 ") for line in lines), lines)

    def test_the_line_may_follow_the_heard_side_tone(self):
        p, paddle = self.start("--groups=1", "--line-follows-tone")
        paddle.key("CQ")
        self.assertEqual(p.wait_exit(), 0)
        p.pump(0.2)
        self.assertIn("Read: CQ  right", p.text())
        self.assertEqual(self.trace_lines(), ["on", "off"] * 8)

    def test_a_vanished_hand_key_lets_the_line_go_with_a_notice(self):
        p, paddle = self.start("--groups=3")
        paddle.contact(True)
        p.pump(0.2)
        paddle.close()  # the writer gone: as an adapter pulled out
        self.assertEqual(p.wait_exit(), 0)
        p.pump(0.2)
        self.assertIn("has ended", p.flat_text())
        self.assertIn("carrying on with the keyboard", p.flat_text())
        self.assertEqual(self.trace_lines(), ["on", "off"])
        self.assertTrue(p.modes_restored())

    def test_a_key_held_down_is_let_go_after_ten_seconds(self):
        p, paddle = self.start("--groups=1")
        pressed = paddle.contact(True) * 1000
        p.wait_for("held for more than 10 s", timeout=14)
        self.assertEqual(self.trace_lines(), ["on", "off"])
        with open(self.trace) as f:
            on, off = (float(line.split()[0]) for line in f)
        # Ten seconds from the press's own stamp, which the trace's "on" line
        # follows by the time the record took to arrive (the trace keeps
        # thousandths of a millisecond, as the stamp does).
        self.assertGreaterEqual(on, pressed - 0.001)
        self.assertGreaterEqual(off - pressed, 10000 - 0.001)
        self.assertLess(off - pressed, 10100)
        p.type("\x1b")
        self.assertEqual(p.wait_exit(), 0)

    def terminal_run(self, *extra):
        p = PtyProgram([cwdrill(), "--send", "--paddle=terminal", "--keyer=straight",
                        "--key-line=trace:" + self.trace, "--sound=none", "--wpm=20",
                        "--source=" + self.words] + list(extra))
        self.addCleanup(p.close)
        return p

    def test_a_terminal_without_the_kitty_protocol_is_refused(self):
        p = self.terminal_run()
        self.assertEqual(p.wait_exit(timeout=8), 2)
        p.pump(0.2)
        self.assertIn("does not answer the kitty keyboard protocol", p.flat_text())
        self.assertTrue(p.modes_restored())
        # The flags pushed were taken off again.
        self.assertIn(b"\x1b[<u", bytes(p.raw))

    def test_ctrl_c_while_the_terminal_is_asked_ends_the_run(self):
        p = self.terminal_run()
        p.await_kitty_query()
        p.type("\x03")
        self.assertEqual(p.wait_exit(), 0)
        self.assertTrue(p.modes_restored())
        self.assertIn(b"\x1b[<u", bytes(p.raw))

    def test_the_terminals_ctrl_keys_are_the_paddle_under_the_kitty_protocol(self):
        p = self.terminal_run("--groups=1")
        p.answer_kitty_query(14)
        p.wait_for("Send: CQ")

        def contact(pressed):
            p.type("\x1b[57442u" if pressed else "\x1b[57442;5:3u")

        paddle = Paddle.__new__(Paddle)
        paddle.program, paddle.fd, paddle.planned = p, -1, None
        paddle.contact = contact
        paddle.stamped = False
        paddle.key("CQ")
        self.assertEqual(p.wait_exit(), 0)
        p.pump(0.2)
        self.assertIn("Read: CQ  right", p.text())
        self.assertEqual(self.trace_lines(), ["on", "off"] * 8)
        self.assertIn(b"\x1b[<u", bytes(p.raw))
        self.assertTrue(p.modes_restored())

    def test_options_that_do_not_fit_are_refused(self):
        for args, status, says in (
                (["--send"], 2, "--send needs the hand key"),
                (["--paddle=evdev:/dev/null"], 2, "--paddle is for the sending drill"),
                (["--send", "--paddle=joystick:/dev/js0"], 2, "the source is terminal, evdev:"),
                (["--send", "--paddle=evdev:" + os.path.join(self.dir, "none")], 1,
                 "No such file"),
                (["--send", "--paddle=evdev:/dev/null", "--keyer=iambic"], 2, "--keyer takes")):
            run = subprocess.run([cwdrill(), "--sound=none", "--key-line=none"] + args,
                                 capture_output=True, text=True, timeout=10)
            self.assertEqual(run.returncode, status, (args, run.stderr))
            self.assertIn(says, run.stderr, args)


if __name__ == "__main__":
    unittest.main()
