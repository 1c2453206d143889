"""The terminal session end to end: console_demo in a pseudo-terminal."""

import os
import signal
import subprocess
import termios
import unittest

from ptyharness import PtyProgram, build_dir

PROMPT = b"$ earlier output\r\n"


def demo():
    return os.path.join(build_dir(), "tests", "e2e", "console_demo")


class FullScreenTest(unittest.TestCase):
    def start(self, **kwargs):
        program = PtyProgram([demo()] + kwargs.pop("args", []), before=PROMPT, **kwargs)
        self.addCleanup(program.close)
        return program

    def assertRestored(self, program, last_row_text):
        """Modes back, the alternate screen left, the last screen below the prompt."""
        self.assertTrue(program.modes_restored(), "terminal modes not restored")
        self.assertFalse(program.screen.on_alternate, "left on the alternate screen")
        self.assertEqual(program.row(1), "$ earlier output")
        self.assertEqual(program.row(2), "Console demo")
        rows = [program.row(r) for r in range(1, 26)]
        self.assertIn(last_row_text, rows)
        # The shell's prompt comes below the last text.
        self.assertGreater(program.cursor()[0], rows.index(last_row_text) + 1)

    def test_colours_glyphs_and_cursor(self):
        p = self.start()
        p.wait_for("q ends")
        self.assertTrue(p.screen.on_alternate)
        title = p.cell(1, 1)
        self.assertEqual((title.data, title.fg, title.bg, title.bold), ("C", "brown", "blue", True))
        notice = p.cell(3, 2)
        self.assertEqual((notice.data, notice.fg, notice.bg), ("P", "black", "white"))
        self.assertIn(b"5m", p.raw)  # the notice blinks
        tail = p.cell(3, 17)
        self.assertEqual((tail.data, tail.fg, tail.bg), ("q", "green", "black"))
        self.assertEqual(p.row(2), "\u2191 \u2193 \u2190 \u2192 arrows")
        self.assertEqual(p.cursor(), (4, 1))

    def test_arrows_are_ascii_without_a_utf8_locale(self):
        p = self.start(utf8=False)
        p.wait_for("q ends")
        self.assertEqual(p.row(2), "^ v < > arrows")

    def test_keys_are_decoded_as_pc_keys(self):
        p = self.start()
        p.wait_for("q ends")
        cases = [  # no two neighbours alike
            ("up", "key 0 72"), ("down", "key 0 80"), ("left", "key 0 75"),
            ("right", "key 0 77"), ("f1", "key 0 59"),
            ("f9", "key 0 67"), ("f10", "key 0 68"), ("f11", "key 0 133"),
            ("f12", "key 0 134"), ("home", "key 0 71"), ("end", "key 0 79"),
            ("page_up", "key 0 73"), ("page_down", "key 0 81"), ("insert", "key 0 82"),
            ("delete", "key 0 83"), ("app_up", "key 0 72"), ("escape", "key 27"),
            ("enter", "key 13"),
            ("backspace", "key 8"), ("tab", "key 9"),
        ]
        for name, shown in cases:
            with self.subTest(key=name):
                # Neighbouring cases differ, so the line above the cursor
                # shows this key only once its own line has come.
                p.key(name)
                p.wait_until(lambda: p.row(p.cursor()[0] - 1) == shown,
                             "%s shown as %r" % (name, shown))
        # An unknown sequence is swallowed; the key after it comes through.
        p.type(b"\x1b[1;5Aa")
        p.wait_until(lambda: p.row(p.cursor()[0] - 1) == "key 97", "key 97 shown")
        self.assertEqual(p.row(p.cursor()[0] - 2), "key 9")

    def test_ctrl_c_breaks_and_restores_the_terminal(self):
        p = self.start()
        p.wait_for("q ends")
        p.key("ctrl_c")
        self.assertEqual(p.wait_exit(), 0)
        self.assertRestored(p, "*Break*")

    def test_q_ends_and_restores_the_terminal(self):
        p = self.start()
        p.wait_for("q ends")
        p.type("a")
        p.wait_for("key 97")
        p.type("q")
        self.assertEqual(p.wait_exit(), 0)
        self.assertRestored(p, "bye")

    def test_terminating_signals_restore_the_terminal(self):
        for sig, status in ((signal.SIGTERM, 128 + 15), (signal.SIGHUP, 128 + 1),
                            (signal.SIGINT, 0)):
            with self.subTest(signal=sig):
                p = self.start()
                p.wait_for("q ends")
                p.signal(sig)
                self.assertEqual(p.wait_exit(), status)
                self.assertRestored(p, " Press keys     q ends" if sig != signal.SIGINT
                                    else "*Break*")

    def test_crash_restores_the_terminal_and_ends_by_the_signal(self):
        p = self.start()
        p.wait_for("q ends")
        p.type("x")  # the demo aborts
        self.assertEqual(p.wait_exit(), -signal.SIGABRT)
        self.assertTrue(p.modes_restored())
        self.assertFalse(p.screen.on_alternate)

    def test_too_small_terminal_is_refused_with_status_1(self):
        for rows, columns in ((20, 60), (23, 80), (25, 79)):
            with self.subTest(size=(rows, columns)):
                p = self.start(rows=rows, columns=columns)
                self.assertEqual(p.wait_exit(), 1)
                p.wait_until(lambda: "at least 80 columns and 24 rows are needed"
                             in p.flat_text(), "the size message")
                self.assertTrue(p.modes_restored())
                self.assertFalse(p.screen.on_alternate)
                self.assertNotIn(b"\x1b[?1049h", p.raw)

    def test_24_rows_are_enough(self):
        p = self.start(rows=24)
        p.wait_for("q ends")
        p.type("q")
        self.assertEqual(p.wait_exit(), 0)

    def test_resize_redraws_the_screen(self):
        p = self.start()
        p.wait_for("q ends")
        # Wipe the emulator's copy; only a redraw by the program brings it back.
        p.feed(b"\x1b[2J")
        self.assertNotIn("q ends", p.text())
        p.resize(30, 100)
        p.wait_for("q ends")
        self.assertEqual(p.row(1), "Console demo")
        p.type("q")
        self.assertEqual(p.wait_exit(), 0)

    def test_keys_from_redirected_input(self):
        read_end, write_end = os.pipe()
        os.write(write_end, b"a\r\n\x1b[Aq")
        os.close(write_end)
        p = self.start(stdin=read_end)
        os.close(read_end)
        self.assertEqual(p.wait_exit(), 0)
        rows = [p.row(r) for r in range(1, 26)]
        # Bytes, not terminal keys: the escape sequence is three keys.
        start = rows.index("key 97")
        self.assertEqual(rows[start:start + 6],
                         ["key 97", "key 13", "key 27", "key 91", "key 65", "bye"])
        self.assertTrue(p.modes_restored())


class PlainStreamTest(unittest.TestCase):
    def test_output_not_a_terminal_is_the_plain_text(self):
        result = subprocess.run([demo()], input=b"ab\nq", capture_output=True, timeout=10,
                                env=dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm-256color"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.decode(),
                         "Console demo\n\u2191 \u2193 \u2190 \u2192 arrows\n Press keys \tq ends\n"
                         "key 97\nkey 98\nkey 13\nbye\n")

    def test_end_of_redirected_input(self):
        result = subprocess.run([demo()], input=b"z", capture_output=True, timeout=10,
                                env=dict(os.environ, LC_ALL="C"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.decode().endswith("^ v < > arrows\n Press keys \tq ends\n"
                                                        "key 122\nend of input\n"))


class LinesModeTest(unittest.TestCase):
    def test_raw_keys_without_echo_and_modes_restored(self):
        p = PtyProgram([demo(), "--lines"])
        self.addCleanup(p.close)
        p.wait_for("Lines demo")
        lflag = p.modes()[3]
        self.assertFalse(lflag & (termios.ICANON | termios.ECHO | termios.ISIG))
        p.type("ab")
        p.key("left")
        p.wait_for("key 0 75")
        self.assertEqual([p.row(r) for r in range(1, 5)],
                         ["Lines demo", "key 97", "key 98", "key 0 75"])
        self.assertFalse(p.screen.on_alternate)
        p.key("ctrl_c")
        self.assertEqual(p.wait_exit(), 0)
        p.wait_for("*Break*")
        self.assertTrue(p.modes_restored())

    def test_sigterm_restores_the_modes(self):
        p = PtyProgram([demo(), "--lines"])
        self.addCleanup(p.close)
        p.wait_for("Lines demo")
        p.signal(signal.SIGTERM)
        self.assertEqual(p.wait_exit(), 128 + 15)
        self.assertTrue(p.modes_restored())


if __name__ == "__main__":
    unittest.main()
