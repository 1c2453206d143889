"""cwdrill --pileup in a pseudo-terminal: a scripted contest (a CQ, the
caller's call copied, the exchange sent and logged, then a busted call and a
dupe) whose summary and Cabrillo log are checked against what the station
sent; text typed after Ctrl-K keyed as it is typed, Backspace taking back
what is not sent yet; a log that cannot be written is refused before the
contest starts."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from key_trace import read_trace
from ptyharness import PtyProgram, build_dir

# xterm's function keys.
F1, F2, F3, F10 = b"\x1bOP", b"\x1bOQ", b"\x1bOR", b"\x1b[21~"

CWDRILL = os.path.join(build_dir(), "cwdrill", "cwdrill")
# One caller at a time, fast, on a seed: the same station in --render.
FIELD = ["--pileup=1", "--single-call", "--caller-wpm=45", "--seed=7"]


class PileupContestTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pileup.")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def station(self):
        """The caller's call and number, as --render lists the field."""
        out = subprocess.run(
            [CWDRILL, "--render", "--minutes=0.1", "--sound=none"] + FIELD,
            stdout=subprocess.PIPE, check=True, timeout=60).stdout.decode()
        call, rst, number = re.search(r"^  (\S+) +(599) (\d+) ", out, re.M).groups()
        return call, number

    def send(self, pty, key):
        """Sends the user's message of `key` and waits until it has been sent,
        then for the callers' turn. The message is waited for in what the
        program wrote since the key (a screen read too soon, before it is
        drawn, would pass for one sent already)."""
        mark = len(pty.raw)
        pty.type(key)
        pty.wait_until(lambda: b"Sending:" in bytes(pty.raw[mark:]), "sending begun", 10)
        pty.wait_until(lambda: "Sending:" not in pty.text(), "sending ended", 20)
        self.listen(pty, 1.5)

    @staticmethod
    def listen(pty, seconds):
        """Reads the screen for `seconds` (pump() alone ends at the first
        output, and the screen changes while the callers send)."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            pty.pump(max(0.0, min(0.05, end - time.monotonic())))

    def test_a_scripted_contest_is_logged_and_summed_up_as_it_was_sent(self):
        call, number = self.station()
        log = os.path.join(self.dir, "contest.log")
        with PtyProgram([CWDRILL] + FIELD + ["--wpm=60", "--sound=none", "--key-line=none",
                                      "--call=TE5T", "--log=" + log],
                 env={"HOME": self.dir}) as pty:
            pty.wait_for("PILEUP")
            self.send(pty, F1)                # CQ TEST TE5T
            pty.type(call.lower())            # the call copied
            self.send(pty, F2)                # CALL 599 001
            self.listen(pty, 3)               # his 599 and number
            pty.type(" " + number)
            self.send(pty, F3)                # logged, TU TE5T
            pty.wait_for("001")
            # A call nobody sent, logged with Enter; then the first again.
            pty.type("XX1XX 5\r")
            pty.type(call + " " + number + "\r")
            pty.wait_for("dupe")
            pty.type(F10)
            self.assertEqual(pty.wait_exit(10), 0, pty.text())
            screen = pty.text()
        summary = re.search(r"QSOs: (\d+)  Rate: (\d+) per hour  Time: ([\d.]+) min  "
                            r"Dupes: (\d+)  Busted: (\d+)", screen)
        self.assertIsNotNone(summary, screen)
        qsos, rate, minutes, dupes, busted = summary.groups()
        self.assertEqual((qsos, dupes, busted), ("3", "1", "2"), screen)
        # Three QSOs in the minutes shown (to a tenth): the rate per hour.
        self.assertLessEqual(3 * 60 / (float(minutes) + 0.05), int(rate) + 0.5)
        self.assertGreaterEqual(3 * 60 / max(0.01, float(minutes) - 0.05), int(rate) - 0.5)
        self.assertIn("busted 2: logged XX1XX 5, nobody sent an exchange", screen)
        with open(log) as f:
            text = f.read()
        qso = [line for line in text.splitlines() if line.startswith("QSO:")]
        self.assertEqual(len(qso), 3, text)
        self.assertRegex(qso[0], r"^QSO:  7025 CW \d{4}-\d\d-\d\d \d{4} TE5T +599 001  "
                         + call + r" +599 " + number + "$")
        self.assertTrue(text.startswith("START-OF-LOG: 3.0\n"))
        self.assertTrue(text.endswith("END-OF-LOG:\n"))
        self.assertNotIn(".tmp", " ".join(os.listdir(self.dir)))

    def test_typed_text_is_keyed_as_it_is_typed_and_backspace_takes_back_the_unsent(self):
        trace = os.path.join(self.dir, "key.trace")
        with PtyProgram([CWDRILL] + FIELD + ["--wpm=40", "--sound=none", "--key-line=trace:" + trace,
                                      "--log=" + os.path.join(self.dir, "p.log")],
                 env={"HOME": self.dir}) as pty:
            pty.wait_for("PILEUP")
            pty.type(b"\x0b")                 # Ctrl-K
            pty.type("te")
            # Both keyed while the typing goes on: no Enter yet.
            pty.wait_until(lambda: os.path.exists(trace) and len(read_trace(trace)) >= 4,
                           "T and E keyed", 10)
            pty.wait_for("Sent: TE")
            # The x waits behind four S's, and goes before its turn.
            pty.type("ssssx\x7f")
            pty.type("t")
            pty.wait_for("Sent: TESSSST", timeout=10)
            pty.pump(0.5)
            pty.type("\r")
            pty.type(F10)
            self.assertEqual(pty.wait_exit(10), 0, pty.text())
        changes = read_trace(trace)
        self.assertEqual([on for _, on in changes], [True, False] * (len(changes) // 2))
        # At 40 wpm a dot is 30 ms: a dash or a gap between characters is
        # three, told apart at two.
        letters, code = [], ""
        for i in range(0, len(changes), 2):
            if i and changes[i][0] - changes[i - 1][0] > 0.060:
                letters.append(code)
                code = ""
            code += "-" if changes[i + 1][0] - changes[i][0] > 0.060 else "."
        letters.append(code)
        self.assertEqual(letters, ["-", ".", "...", "...", "...", "...", "-"])

    def test_a_log_that_cannot_be_written_is_refused_before_the_contest(self):
        blocker = os.path.join(self.dir, "file")
        open(blocker, "w").close()
        run = subprocess.run([CWDRILL] + FIELD + ["--sound=none", "--key-line=none",
                                                  "--log=" + blocker + "/x.log"],
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=30)
        self.assertEqual(run.returncode, 1)
        self.assertIn(blocker, run.stderr.decode())
        self.assertNotIn(b"PILEUP", run.stdout)

    def test_the_callers_come_from_an_scp_file_and_a_damaged_one_is_refused(self):
        good = os.path.join(self.dir, "good.scp")
        with open(good, "w") as f:
            f.write("# three calls\nDL1ABC\nK3LR\n\nOH2BH\n")
        out = subprocess.run([CWDRILL, "--render", "--pileup=3", "--minutes=0.2",
                              "--sound=none", "--seed=4", "--scp=" + good],
                             stdout=subprocess.PIPE, check=True, timeout=60).stdout.decode()
        calls = re.findall(r"^  (\S+) +599 ", out, re.M)
        self.assertEqual(sorted(calls), ["DL1ABC", "K3LR", "OH2BH"], out)
        bad = os.path.join(self.dir, "bad.scp")
        with open(bad, "w") as f:
            f.write("DL1ABC\nnot a call at all\n")
        for argv in (["--render", "--minutes=1", "--sound=none"],
                     ["--sound=none", "--key-line=none"]):
            with self.subTest(argv=argv):
                run = subprocess.run([CWDRILL, "--pileup=3", "--scp=" + bad,
                                      "--log=" + os.path.join(self.dir, "x.log")] + argv,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, timeout=30)
                self.assertEqual(run.returncode, 1)
                self.assertIn(bad + ": line 2 is not a callsign", run.stderr.decode())
                self.assertNotIn(b"PILEUP", run.stdout)

    def test_options_that_do_not_go_with_a_pileup_are_refused_plainly(self):
        rows = [
            (["--qrm"], "give --pileup too"),
            (["--pileup", "--source=random"], "runs a contest, not a practice"),
            (["--pileup=31"], "from 1 to 30"),
            (["--pileup", "--caller-wpm=40-20"], "LOW-HIGH"),
            (["--pileup", "--faults=hum"], "chirp, drift and clicks"),
            (["--pileup", "--render", "--sound=none"], "--minutes"),
            (["--pileup", "--render", "--minutes=1", "--sound=none", "--stereo"],
             "--stereo"),
        ]
        for argv, says in rows:
            with self.subTest(argv=argv):
                run = subprocess.run([CWDRILL] + argv, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     timeout=30)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn(says, run.stderr.decode())


if __name__ == "__main__":
    unittest.main()
