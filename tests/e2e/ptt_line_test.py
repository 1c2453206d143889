"""linesend's PTT line end to end: traced into a file like the key line,
around the keying and through a stop by signal, and named as PTT in every
message about it."""

import os
import signal
import subprocess
import unittest

from faults_support import FaultTest, program, read_trace


def alternates(changes):
    return all(on == (i % 2 == 0) for i, (_, on) in enumerate(changes))


class PttLineTest(FaultTest):
    def test_traced_ptt_is_up_around_every_key_down(self):
        ptt = self.path("ptt.trace")
        for tail in ("0", "300"):
            with self.subTest(tail=tail):
                result = subprocess.run(
                    [program("linesend"), "--sound=none", "--step-us=200",
                     "--key-line=trace:" + self.trace, "--ptt=trace:" + ptt,
                     "--ptt-lead=20", "--ptt-tail=" + tail],
                    input=b"E E\n", stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                    timeout=30)
                self.assertEqual(result.returncode, 0, result.stderr)
                key, up = read_trace(self.trace), read_trace(ptt)
                self.assertEqual(len(key), 4, key)
                self.assertTrue(alternates(key) and alternates(up), (key, up))
                # One PTT period: up a lead before the first key-down, down a
                # tail after the last key-up.
                self.assertEqual(len(up), 2, up)
                self.assertGreaterEqual(key[0][0] - up[0][0], 0.018)
                self.assertGreaterEqual(up[1][0] - key[-1][0], int(tail) / 1000.0 * 0.9)

    def test_a_stop_mid_element_ends_both_traces_with_off(self):
        ptt = self.path("ptt.trace")
        for sig, status in ((signal.SIGTERM, 128 + signal.SIGTERM),
                            (signal.SIGQUIT, -signal.SIGQUIT)):
            with self.subTest(signal=signal.Signals(sig).name):
                run = self.keyed_run("linesend", ["--sound=none", "--ptt=trace:" + ptt])
                run.signal(sig)
                self.assertEqual(run.wait_exit(5), status, run.text())
                self.assert_restored(run)
                for path in (self.trace, ptt):
                    changes = read_trace(path)
                    self.assertTrue(changes and alternates(changes), (path, changes))
                    self.assertFalse(changes[-1][1], path + " was left on")
                run.close()

    def test_messages_about_the_ptt_line_say_ptt(self):
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        pty = os.ttyname(slave)
        cases = [
            # (arguments, exit status, in the message)
            (["--ptt=rts:"], 2, "--ptt=rts: needs a path"),
            (["--ptt=dtr:"], 2, "--ptt=dtr: needs a path"),
            (["--ptt=break:/dev/ttyS0"], 2, "--ptt needs rts:PATH, dtr:PATH or trace:PATH"),
            # A pty has no modem lines.
            (["--ptt=rts:" + pty], 1, "PTT line " + pty + ": the port cannot set RTS"),
            (["--ptt=dtr:" + pty], 1, "PTT line " + pty + ": the port cannot set DTR"),
            (["--ptt=rts:" + self.path("missing")], 1, "cannot open the PTT line"),
            (["--ptt=rts:" + self.write_file("plain", "")], 1,
             "as a PTT line: not a serial port"),
            (["--ptt=trace:" + self.path("no/such/folder")], 1, "the PTT line trace"),
        ]
        for args, status, text in cases:
            with self.subTest(args=args):
                result = subprocess.run(
                    [program("linesend"), "--sound=none", "--key-line=trace:" + self.trace]
                    + args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                    stderr=subprocess.PIPE, text=True, timeout=10)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(text, result.stderr)
                self.assertNotIn("key line", result.stderr)
                self.assertNotIn("--key-line", result.stderr)


if __name__ == "__main__":
    unittest.main()
