"""Losses end to end: a sound file or trace on a disk that fills up, a
standard output that cannot be written, a key line that refuses its first
key-up. Each ends with status 1 (or the SIGPIPE status) and a message naming
what was lost, the terminal as it was and the key line up."""

import os
import re
import signal
import unittest

import ptyharness
from faults_support import FaultTest, program


class LossFaultTest(FaultTest):
    def assert_one_loss_message(self, run, name, path):
        text = run.flat_text()  # the message may wrap
        self.assertEqual(text.count(path), 1, run.text())
        self.assertRegex(text, re.escape(name + ": ") + r"(sound file|key line trace) " +
                         re.escape(path) + r": [^;]*; the first [0-9.]+ (s are|changes are) kept")

    def test_sound_file_on_a_disk_that_fills_up_ends_the_run_with_status_1(self):
        disk = self.small_disk(64)
        for name in ("cwdrill", "linesend"):
            with self.subTest(program=name):
                wav = os.path.join(disk, name + ".wav")
                self.addCleanup(lambda path=wav: os.path.exists(path) and os.unlink(path))
                run = self.keyed_run(name, ["--sound=file:" + wav])
                self.assertEqual(run.wait_exit(15), 1, run.text())
                self.assert_restored(run)
                self.assert_released()
                self.assert_one_loss_message(run, name, wav)
                run.close()
                os.unlink(wav)

    def test_an_mp3_on_a_disk_that_fills_up_ends_the_run_with_status_1(self):
        # The encoder takes the samples in and writes its frames later: the
        # loss must still be seen.
        disk = self.small_disk(16)
        mp3 = os.path.join(disk, "cwdrill.mp3")
        run = self.keyed_run("cwdrill", ["--sound=file:" + mp3])
        self.assertEqual(run.wait_exit(30), 1, run.text())
        self.assert_restored(run)
        self.assert_released()
        self.assert_one_loss_message(run, "cwdrill", mp3)

    def test_trace_on_a_full_disk_ends_the_run_with_status_1(self):
        disk = self.small_disk(64, full=True)
        for name in ("cwdrill", "linesend"):
            with self.subTest(program=name):
                trace = os.path.join(disk, name + ".trace")
                run = self.start_keying(name, ["--sound=none", "--key-line=trace:" + trace])
                self.assertEqual(run.wait_exit(15), 1, run.text())
                self.assert_restored(run)
                self.assert_one_loss_message(run, name, trace)
                run.close()

    def in_shell(self, name, script):
        """`name` with the trace key line inside `script` (bash; PROG stands
        for the command line), in the pty."""
        command = "%s --sound=none --key-line=trace:%s" % (program(name), self.trace)
        run = ptyharness.PtyProgram(["/bin/bash", "-c", script.replace("PROG", command)])
        self.addCleanup(run.close)
        return run

    def drive_to_output(self, run, name):
        """Keys that make `name` write more after its first screen."""
        run.pump(0.3)
        run.type(" \r" if name == "cwdrill" else "\x1b1\r")

    def test_standard_output_that_cannot_be_written_ends_the_run(self):
        for name in ("cwdrill", "linesend"):
            with self.subTest(program=name, output="/dev/full"):
                run = self.in_shell(name, "exec PROG >/dev/full")
                self.drive_to_output(run, name)
                self.assertEqual(run.wait_exit(5), 1, run.text())
                self.assert_restored(run)
                self.assertIn(name + ": cannot write the standard output: No space left on device",
                              run.text())
                self.assert_released()
                run.close()
            with self.subTest(program=name, output="a reader that went away"):
                run = self.in_shell(name, 'PROG | head -c 100 >/dev/null; echo "status ${PIPESTATUS[0]}"')
                self.drive_to_output(run, name)
                run.wait_for("status ", 5)
                self.assertIn("status %d" % (128 + signal.SIGPIPE), run.text())
                self.assertEqual(run.wait_exit(5), 0)
                self.assert_restored(run)
                self.assert_released()
                run.close()

    def test_named_modem_line_that_refuses_its_key_up_is_an_error_before_the_run(self):
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        port = os.ttyname(slave)
        for name, first_screen in (("cwdrill", "Type any key"), ("linesend", "Enter ESC 2")):
            for line in ("dtr", "rts"):
                with self.subTest(program=name, line=line):
                    run = self.start(["--sound=none", "--key-line=%s:%s" % (line, port)], name=name)
                    self.assertEqual(run.wait_exit(5), 1, run.text())
                    self.assert_restored(run)
                    self.assertIn("%s: key line %s: the port cannot set %s" % (name, port, line.upper()),
                                  run.flat_text())
                    self.assertNotIn(first_screen, run.text())
                    run.close()


if __name__ == "__main__":
    unittest.main()
