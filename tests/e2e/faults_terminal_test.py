"""Terminal faults end to end: too small, resized mid-run, closed (SIGHUP),
and SIGTERM. The terminal is restored and the key line released each time."""

import os
import signal
import time
import unittest

from faults_support import FaultTest, read_trace


class TerminalFaultTest(FaultTest):
    def test_terminal_smaller_than_80_by_24_is_refused_clearly(self):
        for program in ("cwdrill", "morse"):
            for rows, columns in ((24, 79), (23, 80), (10, 40)):
                with self.subTest(program=program, size=(rows, columns)):
                    run = self.start(["--sound=none"], rows=rows, columns=columns, name=program)
                    self.assertEqual(run.wait_exit(5), 1, run.text())
                    self.assert_restored(run)
                    text = run.flat_text()
                    self.assertIn("80 columns and 24 rows", text)
                    self.assertIn("%d columns and %d rows" % (columns, rows), text)

    def test_resize_mid_run_redraws_and_the_run_goes_on(self):
        practice = self.write_file("paris.txt", "PARIS PARIS")
        run = self.start(["--sound=none", "--key-line=trace:" + self.trace])
        self.set_up_run(run, practice)
        run.wait_for("PA", 5)
        run.resize(30, 100)
        run.wait_for("wpm:", 2)  # the emulator's resize keeps nothing: this is the redraw
        run.wait_for("Ctrl-Break to quit", 2)
        self.assertEqual(run.wait_exit(15), 0, run.text())
        self.assertIn("PARIS PARIS", run.text())
        self.assert_restored(run)
        self.assert_released()

    def random_run(self):
        run = self.start(["--sound=none", "--key-line=trace:" + self.trace])
        self.set_up_run(run, "random")
        run.wait_for("wpm:", 5)
        # Into the middle of the practice, the line keyed at least once.
        deadline = time.monotonic() + 5
        while not read_trace(self.trace) and time.monotonic() < deadline:
            run.pump(0.05)
        time.sleep(0.4)
        return run

    def test_terminating_signals_end_the_run_and_release_the_line(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal.Signals(sig).name):
                run = self.random_run()
                run.signal(sig)
                self.assertEqual(run.wait_exit(5), 128 + sig, run.text())
                self.assert_restored(run)
                self.assertTrue(read_trace(self.trace))
                self.assert_released()

    def test_closed_terminal_ends_the_run_and_releases_the_line(self):
        run = self.random_run()
        os.close(run.master)
        run.master = os.open(os.devnull, os.O_RDONLY)  # for close() at the end
        try:
            run.process.wait(timeout=5)
        except Exception:
            self.fail("the program did not end when its terminal closed")
        self.assertNotEqual(run.process.returncode, 0)
        self.assertTrue(read_trace(self.trace))
        self.assert_released()


if __name__ == "__main__":
    unittest.main()
